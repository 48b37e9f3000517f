#pragma once

#include "common/widgets/WindowContext.h"
#include "config/FloorZones.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// The CFZ grid's model: the code under codeCaption, "Description" and
// "Range #1".."Range #6" as start " to " end.
std::unique_ptr<ui::TableModel> makeFloorZoneModel(TGardovaDB& module, const QString& codeCaption);

// "Add Floor Zone List" / "Modify Floor Zone List": number, description and
// "From"/"To" of six ranges.
class FloorZoneDialog : public QDialog {
    Q_OBJECT
public:
    FloorZoneDialog(const config::FloorZoneInput& input, bool adding, QWidget* parent = nullptr);
    config::FloorZoneInput input() const;

    QSpinBox* numberBox() const { return m_number; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QComboBox* fromBox(int range) const { return m_from[range]; }
    QComboBox* toBox(int range) const { return m_to[range]; }

private:
    QSpinBox* m_number;
    QLineEdit* m_description;
    std::array<QComboBox*, 6> m_from{};
    std::array<QComboBox*, 6> m_to{};
};

// "Floor Zone": CFZ in a list window; TFloorZones posts each change and sends it.
class FloorZoneWindow {
public:
    FloorZoneWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                    QWidget* parent = nullptr);
    ~FloorZoneWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    config::TFloorZones m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

// "Select Floor Zone": the floor-zone grid opened on a code; after OK the
// chosen zone is the current row of CFZ. A caller that only shows a zone
// hides Cancel.
class SelectFloorZoneWindow : public QDialog {
    Q_OBJECT
public:
    SelectFloorZoneWindow(TGardovaDB& module, const QString& code, QWidget* parent = nullptr);
    ~SelectFloorZoneWindow() override;

    void hideCancel();
    QString selectedCode() const;
    QTableView* grid() const { return m_grid; }
    void accept() override;

private:
    TGardovaDB& m_module;
    std::unique_ptr<ui::TableModel> m_model;
    QTableView* m_grid;
    QDialogButtonBox* m_buttons;
};

}  // namespace gv::client
