/*
 * Declares the zone dialog and the door window that opens it. The window owns its rules object,
 * its table model and its list editor, and the editor's Modify handler reads the dialog's two spin
 * boxes through inEdit and outEdit after OK.
 */
#pragma once

#include "client/ui/ControllerListWindow.h"
#include "config/AntiPassbackZones.h"

#include <QDialog>

class QSpinBox;

namespace gv::client {

// "Location Zone Code": entry and exit zone, 0 to 99.
class LocationZoneDialog : public QDialog {
    Q_OBJECT
public:
    LocationZoneDialog(int inZone, int outZone, QWidget* parent = nullptr);
    QSpinBox* inEdit() const { return m_in; }
    QSpinBox* outEdit() const { return m_out; }

private:
    QSpinBox* m_in;
    QSpinBox* m_out;
};

// "Antipassback Zone Code": the doors with their zones, Modify.
class AntiPassbackWindow {
public:
    AntiPassbackWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                       QWidget* parent = nullptr);
    ~AntiPassbackWindow();
    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> modify(int row);

    ui::WindowContext m_ui;
    config::TAntiPassbackZones m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    // Declared after m_model, so the list editor is destroyed before the model it shows.
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
