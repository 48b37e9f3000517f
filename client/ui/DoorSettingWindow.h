#pragma once

#include "client/ui/ControllerListWindow.h"
#include "config/DoorSettings.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gv::download {
class ISendData;
}

namespace gv::client {

// "Select Time Zone": the chosen time zone's code; nothing when cancelled.
using TimeZonePicker = std::function<std::optional<int>(QWidget* parent, const QString& current)>;
// The default picker: the codes of CTZ in a list.
TimeZonePicker timeZoneListPicker(TGardovaDB& module, const ui::WindowContext& ui);

// The read-only panel of one door's settings.
class DoorSettingsPanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit DoorSettingsPanelWidget(QWidget* parent = nullptr);
    void show(const config::DoorSettingsPanel& p);
    QString valueText(const QString& caption) const;

private:
    QFormLayout* m_form;
};

// "Edit Door Setting" of the door settings: toggles, emergency mode, pins and time-zone buttons.
class DoorSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `chooseZone` turns a picked time-zone code into the button's text, or refuses it.
    using ChooseZone = std::function<std::optional<QString>(int code)>;
    DoorSettingsDialog(const config::DoorSettings& s, TimeZonePicker pick, ChooseZone chooseZone,
                       QWidget* parent = nullptr);
    config::DoorSettings settings() const { return m_s; }

    QPushButton* button(const QString& caption) const;
    QLineEdit* pinEdit(const QString& caption) const;

private:
    void refresh();

    config::DoorSettings m_s;
    std::map<QString, QPushButton*> m_buttons;
    std::map<QString, QLineEdit*> m_pins;
};

// "Door Setting List": the doors, the current door's settings, Modify.
class DoorSettingWindow {
public:
    DoorSettingWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                      QWidget* parent = nullptr);
    ~DoorSettingWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    DoorSettingsPanelWidget* panel() const { return m_panel; }
    void setTimeZonePicker(TimeZonePicker p) { m_pick = std::move(p); }
    int exec();
    // The settings editor of one door without the list (the main window's
    // door list); the door's key when it was saved.
    std::optional<QStringList> editDoor(const QString& doorName);

private:
    std::optional<QStringList> modify(int row);
    void showPanel();

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    config::TDoorSettings m_rules;
    TimeZonePicker m_pick;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    DoorSettingsPanelWidget* m_panel = nullptr;
};

}  // namespace gv::client
