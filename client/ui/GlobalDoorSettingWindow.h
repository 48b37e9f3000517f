/*
 * Declares the global-setting editor dialog and the window that shows the stored settings. The
 * window owns the TGlobalDoorSetting rules and the time-zone picker it hands to each dialog it
 * opens.
 */
#pragma once

#include "client/ui/DoorSettingWindow.h"
#include "config/GlobalDoorSetting.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gv::client {

// "Edit Global Setting ": three toggles, the facility code and ten auto pins with their time zones.
class GlobalSettingDialog : public QDialog {
    Q_OBJECT
public:
    // pick may be empty, and the time-zone buttons then do nothing when clicked.
    GlobalSettingDialog(const config::GlobalDoorSettings& g, TimeZonePicker pick, QWidget* parent = nullptr);
    config::GlobalDoorSettings settings() const;

    QPushButton* antiPassbackButton() const { return m_antiPassback; }
    QPushButton* checkExpiryButton() const { return m_checkExpiry; }
    QPushButton* lockOutButton() const { return m_lockOut; }
    QLineEdit* facilityEdit() const { return m_facility; }
    // i is not range-checked here; valid indexes are 0 to 9.
    QLineEdit* pinEdit(int i) const { return m_pins[std::size_t(i)]; }
    QPushButton* zoneButton(int i) const { return m_zones[std::size_t(i)]; }

private:
    void refresh();

    // Working copy of the settings. The toggle and time-zone buttons change it directly, and
    // settings() merges the edits into it.
    config::GlobalDoorSettings m_g;
    QPushButton* m_antiPassback;
    QPushButton* m_checkExpiry;
    QPushButton* m_lockOut;
    QLineEdit* m_facility;
    std::array<QLineEdit*, 10> m_pins{};
    std::array<QPushButton*, 10> m_zones{};
};

// "Global Door Setting": the stored values and Modify.
class GlobalDoorSettingWindow : public QDialog {
    Q_OBJECT
public:
    GlobalDoorSettingWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                            QWidget* parent = nullptr);
    // Replaces the picker the constructor built; the next Modify uses it.
    void setTimeZonePicker(TimeZonePicker p) { m_pick = std::move(p); }
    QLabel* panel() const { return m_panel; }
    void modify();

private:
    void showPanel();

    // Declared before m_pick, which the constructor builds from this copy.
    ui::WindowContext m_ui;
    config::TGlobalDoorSetting m_rules;
    TimeZonePicker m_pick;
    QLabel* m_panel;
};

}  // namespace gv::client
