#pragma once

#include "server/ServerInterfaces.h"
#include "server/monitor/Monitor.h"
#include "server/housekeeping/ProcessStarter.h"
#include "common/widgets/WindowContext.h"
#include "server/ui/PopulateProgress.h"
#include "server/ui/ServerWindowParts.h"

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <memory>

class QLabel;
class QTabWidget;
class QTableView;

namespace gv {
class IMessageBoxes;
}
namespace gv::core {
class TServerCore;
}
namespace gv::link {
class ClientGridModel;
}

namespace gv::ui {

class RowsModel;
class HousekeepingActions;
class PopulateWindow;

// TGardovaCSSvrMainForm: the live monitor's seven pages, the status bar,
// menus, toolbar and function keys, bound to the running core. Rules live
// in the monitor, the session and the housekeeping; this class shows their
// state and hands them the operator's actions.
class ServerMainWindow : public QMainWindow, public server::IMonitorView {
    Q_OBJECT
public:
    enum Page { AllEvents, AlarmEvents, Doors, Controllers, Connections, Feedback, Exceptions, PageCount };
    enum class Act {
        SoftwareSetting, Backup, PurgeTransactions, PurgeAttendance, ViewTransactionLog, ViewAttendance,
        RebuildAttendance, RebuildProgress, EraseAttendance, RestrictConnection, SqlScript, HelpContents, About,
        Logout, Exit, CardUsers, TransactionServer, Acknowledge,
    };

    ServerMainWindow(core::TServerCore& core, IMessageBoxes& boxes, ServerWindowParts parts = {},
                     QWidget* parent = nullptr);
    ~ServerMainWindow() override;

    QAction* action(Act a) const { return m_actions.at(a); }
    QTabWidget* pages() const { return m_pages; }
    RowsModel* pageModel(Page p) const;
    link::ClientGridModel* clientModel() const { return m_clientModel; }
    QLabel* userPanel() const { return m_user; }
    QLabel* lastTransPanel() const { return m_last; }
    QLabel* alarmPanel() const { return m_alarm; }
    QLabel* clockPanel() const { return m_clock; }
    QLabel* diskPanel() const { return m_disk; }
    QTableView* clientGrid() const { return m_clientGrid; }
    HousekeepingActions& housekeeping() { return *m_hk; }
    // The toolbar button marked while an attendance rebuild is pending.
    QAction* rebuildStatusButton() const { return m_rebuildStatus; }
    // Told by the populate of the combined transaction table (any thread):
    // its start opens the "Generating Report ...." window, its end closes it.
    PopulateProgress& populateProgress() { return m_populate; }
    PopulateWindow* populateWindow() const { return m_populateWindow.get(); }
    // True once the operator confirmed the exit and the window may close.
    bool closing() const { return m_closing; }

    // The operator's actions (menus, toolbar, keys).
    void acknowledge();
    void logout();
    void exitFromMenu();
    void disconnectClientAt(int row);
    void applyMenuRights();

    // The one-second and twenty-second timers' work.
    void secondTick();
    // The core's beeper tick: the alarm panel's colour.
    void showBeeperTick(const server::TBeeper::Tick& tick);
    void diskTick();
    void refreshClients();

    // IMonitorView
    void maximiseRequested() override;
    void onlineListChanged() override;
    void alarmListChanged() override;
    void commandListsChanged() override;
    void doorGridChanged() override;
    void controllerGridChanged() override;
    void lastTransactionChanged() override;
    void alarmPanelRestored() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString tr(const QString& s) const;
    void buildPages();
    void buildMenus();
    void buildStatusBar();
    void buildKeys();
    QAction* makeAction(Act a, const QString& text, std::function<void()> fn);
    void showTransactions(Page page, const std::deque<model::TOnlineTrans>& list);
    void showBus(int bus, int unit, bool down);
    void updateUserPanel();
    void showRebuildStatus();
    void showHelp();
    void showPopulate();
    server::PasswordPrompt prompt();
    bool defaultRelogin();

    core::TServerCore& m_core;
    IMessageBoxes& m_boxes;
    ServerWindowParts m_parts;
    WindowContext m_ui;
    server::TProcessStarter m_starter;
    std::unique_ptr<HousekeepingActions> m_hk;
    PopulateProgress m_populate;
    std::unique_ptr<PopulateWindow> m_populateWindow;
    std::map<Act, QAction*> m_actions;
    QTabWidget* m_pages = nullptr;
    std::map<Page, RowsModel*> m_models;
    link::ClientGridModel* m_clientModel = nullptr;
    QTableView* m_clientGrid = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_disk = nullptr;
    QLabel* m_user = nullptr;
    QLabel* m_bus[2] = {nullptr, nullptr};
    QLabel* m_alarm = nullptr;
    QLabel* m_last = nullptr;
    QAction* m_rebuildStatus = nullptr;
    QTimer m_secondTimer;
    QTimer m_diskTimer;
    QString m_lastUserId;
    bool m_inAcknowledge = false;
    bool m_closing = false;
};

}  // namespace gv::ui
