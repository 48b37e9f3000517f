#pragma once

#include "client/monitor/CardLocator.h"
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/DoorCommands.h"
#include "client/monitor/OnlinePhoto.h"
#include "client/ui/ClientMainWindow.h"
#include "common/widgets/WindowContext.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPushButton;

namespace gv::client {

class ClientMainWindow;
class FloorPlanPanel;
class OnlinePhotoWindow;
class TWindowCatalogue;

// Binds the live monitor to the main window: the list pages, the alarm
// panel, the status bar, the timers (500 ms drain; every second beeper,
// clock and photo countdown; free space every 5 s), the door-list popup,
// the menu's door commands, the controller list's double click, F8 and the
// online photo window.
class LiveMonitor : public QObject, public IMonitorView {
    Q_OBJECT
public:
    static constexpr int DrainMs = 500;
    static constexpr int SecondMs = 1000;
    static constexpr int FreeSpaceMs = 5000;
    static inline const QString DroppedTitle = QStringLiteral("Gardova CS");

    // Ends the program after its message box.
    using EndProgram = std::function<void(const QString& title, const QString& message)>;

    LiveMonitor(ClientMainWindow& window, TClientMonitor& monitor, IMonitorTables& tables, TDoorCommands& doors,
                TOnlinePhoto& photo, const TWindowCatalogue& catalogue, const ui::WindowContext& ui,
                QString programFolder);
    ~LiveMonitor() override;

    void setTranslator(MonitorTranslator tr);
    void setEndProgram(EndProgram f) { m_end = std::move(f); }
    // F10 and start-up: the card-memory reload; a press while it runs is ignored.
    void setReloadCards(std::function<void()> f) { m_reloadCards = std::move(f); }
    // F9.
    void setLocateCardHolder(std::function<void()> f) { m_locate = std::move(f); }
    // The "Floor Plan" page: a new door alarm shows its plan, door alarms
    // blink, the acknowledgement draws the plan again.
    void setFloorPlan(FloorPlanPanel* panel);

    // After a log-in: the monitor runs, the status tables and every list are
    // filled, the timers start.
    void start();
    void stop();

    // The timers' work (tests call these instead of waiting).
    void drainTick();
    void secondTick();
    void freeSpaceTick();

    void refreshDoorList();
    void refreshControllerList();
    void refreshCardUsers();
    void hotKey(const QString& caption);
    void reloadCards();

    // F9: the search window, then "Locate Card User" or "Can not find!".
    void locateCardHolder(TCardLocator& locator);

    // The popup of a door-list row ("Door [name]").
    void openDoorPopup(int row);
    // Download/Security On, Security Off, Pulse Door Open: "Select Door".
    void menuDoorCommand(TDoorCommands::Command c);
    // Double click on a controller row.
    void controllerActivated(int row);

    OnlinePhotoWindow* photoWindow() const { return m_photoWindow.get(); }

    // IMonitorView
    void bringToFront() override;
    void onlineListChanged() override { m_onlineDirty = true; }
    void alarmListChanged() override { m_alarmDirty = true; }
    void commandListsChanged() override { m_commandDirty = true; }
    void doorListChanged() override { m_doorDirty = true; }
    void controllerListChanged() override { m_controllerDirty = true; }
    void lastTransactionChanged() override { m_lastDirty = true; }
    void floorPlanChanged() override { m_floorDirty = true; }
    void alarmPanelChanged(PanelColour c) override;
    void photoOffered(const QString& cardNo, const QString& name) override;
    void endProgram(const QString& message) override;

private:
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }
    void applyChanges();
    void fillEvents(MonitorPage page, const std::vector<MonitorRow>& rows);
    bool doorInAlarm(const QString& doorName);
    void updateFloorPlan();
    std::unique_ptr<QDialog> makeDoorPopup(const DoorListEntry& door, QPushButton* buttons[4]);

    ClientMainWindow& m_window;
    TClientMonitor& m_monitor;
    IMonitorTables& m_tables;
    TDoorCommands& m_doors;
    TOnlinePhoto& m_photo;
    const TWindowCatalogue& m_catalogue;
    ui::WindowContext m_ui;
    QString m_folder;
    MonitorTranslator m_tr;
    EndProgram m_end;
    std::function<void()> m_reloadCards, m_locate;
    std::unique_ptr<OnlinePhotoWindow> m_photoWindow;
    QTimer m_drainTimer, m_secondTimer, m_freeSpaceTimer;
    std::vector<DoorListEntry> m_doorEntries;
    std::vector<ControllerListEntry> m_controllerEntries;
    bool m_onlineDirty = false, m_alarmDirty = false, m_commandDirty = false, m_doorDirty = false,
         m_controllerDirty = false, m_lastDirty = false, m_floorDirty = false;
    FloorPlanPanel* m_floorPlan = nullptr;
    std::optional<model::TOnlineTrans> m_lastAlarm;  // the newest alarm the floor plan has seen
    bool m_inHotKey = false, m_inReload = false, m_inPopup = false;
};

}  // namespace gv::client
