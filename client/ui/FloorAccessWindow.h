#pragma once

#include "client/ui/AccessLevelWindow.h"
#include "common/widgets/WindowContext.h"
#include "config/FloorAccess.h"

#include <memory>
#include <optional>
#include <vector>

class QTableWidget;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// The CFACC grid's model: "Floor Access No", "Description".
std::unique_ptr<ui::TableModel> makeFloorAccessModel(TGardovaDB& module);

// "Floor Access" (picker): the floor access levels; a panel shows its floor
// zone in "Select Floor Zone".
std::unique_ptr<LevelPickerDialog> makeFloorAccessPicker(TGardovaDB& module, const ui::WindowContext& ui,
                                                         const QString& code, QWidget* parent = nullptr);

// "Floor Access": CFACC in a list window with the panel grid of the current
// level below; a double-click on a panel picks its floor zone.
class FloorAccessWindow {
public:
    FloorAccessWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                      QWidget* parent = nullptr);
    ~FloorAccessWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    QTableWidget* panelGrid() const { return m_panels; }
    int exec();

    // The panel grid's double-click.
    void changePanel(int panelRow);

private:
    QString currentCode() const;
    void showPanels();
    std::optional<QStringList> add();
    std::optional<QStringList> modify(int row);

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    config::TFloorAccess m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    QTableWidget* m_panels = nullptr;
    std::vector<config::LevelDoorRow> m_rows;
};

}  // namespace gv::client
