/*
 * The server's main window. It holds tabbed grids of events, doors, controllers, client
 * connections and command results, a menu and toolbar of housekeeping and attendance actions, and
 * status panels for the clock, disk, user, buses, beeper and last transaction. It registers itself
 * with the core as the monitor's view and installs callbacks for beeper ticks, bus scans and
 * populate progress. The destructor clears all four, so the core no longer holds pointers to the
 * destroyed window. Timers refresh the clock, clients, rebuild status and database check each
 * second and the disk panel every 20 seconds. Closing goes through the session's exit rules unless
 * m_closing is already set.
 */
#include "server/ui/ServerMainWindow.h"

#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/model/TransCodes.h"
#include "language/TTSLEngine.h"
#include "link/server/ClientGridModel.h"
#include "server/monitor/MonitorGrids.h"
#include "server/monitor/MonitorTexts.h"
#include "server/core/ServerCore.h"
#include "server/ui/HousekeepingActions.h"
#include "server/ui/NewPasswordDialog.h"
#include "server/ui/ServerLogin.h"
#include "server/ui/PopulateWindow.h"
#include "server/ui/ReadOnlyWindows.h"
#include "server/ui/RebuildWindows.h"
#include "server/ui/FeedWindow.h"
#include "common/widgets/RowsModel.h"
#include "common/widgets/UiBits.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QUrl>

namespace gv::ui {
namespace {

// Navy is the normal text colour of rows and panels, and red marks alarms and downed buses.
const QColor kNavy(0, 0, 128);
const QColor kRed(Qt::red);

// panelStyle(kRed) gives "QLabel { padding: 1px 6px; color: #ff0000; }", and a valid back colour
// adds a background entry.
QString panelStyle(const QColor& text, const QColor& back = QColor())
{
    QString s = QStringLiteral("QLabel { padding: 1px 6px; color: %1;").arg(text.name());
    if (back.isValid())
        s += QStringLiteral(" background: %1;").arg(back.name());
    return s + QStringLiteral(" }");
}

}  // namespace

ServerMainWindow::ServerMainWindow(core::TServerCore& core, IMessageBoxes& boxes, ServerWindowParts parts,
                                   QWidget* parent)
    : QMainWindow(parent), m_core(core), m_boxes(boxes), m_parts(std::move(parts)),
      m_ui(serverContext(boxes, dialogRunner(m_parts)))
{
    setObjectName(QStringLiteral("TGardovaCSSvrMainForm"));
    setWindowTitle(QStringLiteral("Gardova CS Server - Communication Server"));
    // Fills in the window's own process starter and the system clock when the caller injected
    // none.
    if (!m_parts.processStarter)
        m_parts.processStarter = &m_starter;
    if (!m_parts.clock)
        m_parts.clock = &SystemClock::instance();
    // Fills the rebuild parts from the core. The rebuild menu actions and showRebuildStatus read
    // them.
    bindRebuildParts(m_parts, m_core);
    m_hk = std::make_unique<HousekeepingActions>(m_core, m_boxes, m_parts, this);

    // Pages, menus, status bar and keys must all exist before the callbacks below and the first
    // refreshes use m_models, m_actions and the panels.
    buildPages();
    buildMenus();
    buildStatusBar();
    buildKeys();
    resize(1100, 640);

    m_core.monitor().setView(this);
    m_core.setBeeperListener([this](const server::TBeeper::Tick& t) { showBeeperTick(t); });
    QPointer<ServerMainWindow> self(this);
    // The indicator is called from the comm side, so the panel update is queued to the GUI thread.
    // Only bus 0 and bus 1 have panels, so higher buses are ignored. The QPointer drops a queued
    // update that arrives after the window is gone.
    m_core.comm().setScanIndicator([self](int bus, int unit, bool down) {
        if (bus > 1)
            return;
        QMetaObject::invokeMethod(
            qApp, [self, bus, unit, down] {
                if (self)
                    self->showBus(bus, unit, down);
            },
            Qt::QueuedConnection);
    });

    // Queued in order from the populate's thread: the window closes after it opened.
    connect(&m_populate, &PopulateProgress::started, this, [this] { showPopulate(); });
    // Closes the populate window when the populate ends, if it is still open.
    connect(&m_populate, &PopulateProgress::finished, this, [this] {
        if (m_populateWindow)
            m_populateWindow->accept();
    });
    // The populate observer gets three callbacks: one to begin with the list of days, one for each
    // step, and one to finish with an error text.
    m_core.setPopulateObserver({[this](const QStringList& days) { m_populate.begin(days); }, m_populate.callback(),
                                [this](const QString& error) { m_populate.finish(error); }});

    connect(&m_secondTimer, &QTimer::timeout, this, [this] { secondTick(); });
    connect(&m_diskTimer, &QTimer::timeout, this, [this] { diskTick(); });
    m_secondTimer.start(1000);
    // The disk panel updates every 20 seconds. Its first value comes from the diskTick call below.
    m_diskTimer.start(20000);

    // Fills every panel and grid now, rather than waiting for the first change notification or
    // timer tick.
    updateUserPanel();
    applyMenuRights();
    onlineListChanged();
    alarmListChanged();
    commandListsChanged();
    doorGridChanged();
    controllerGridChanged();
    lastTransactionChanged();
    refreshClients();
    secondTick();
    diskTick();
    m_pages->setCurrentIndex(AllEvents);
}

ServerMainWindow::~ServerMainWindow()
{
    // Clears each callback installed in the constructor, so the core cannot call into the
    // destroyed window.
    m_core.comm().setScanIndicator({});
    m_core.setBeeperListener({});
    m_core.setPopulateObserver({});
    m_core.monitor().setView(nullptr);
}

QString ServerMainWindow::tr(const QString& s) const
{
    // Without a language engine the text is returned unchanged.
    return m_parts.language ? m_parts.language->translateText(s) : s;
}

RowsModel* ServerMainWindow::pageModel(Page p) const
{
    // Returns null for pages that have no RowsModel, such as the connection list, which uses the
    // client model.
    const auto it = m_models.find(p);
    return it == m_models.end() ? nullptr : it->second;
}

void ServerMainWindow::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // Models may ask for headers while the window is being destroyed: no `this` here.
    lang::TTSLEngine* language = m_parts.language;
    const auto translator = [language](const QString& s) { return language ? language->translateText(s) : s; };
    // Registers the page's model under its Page key and adds its grid as the next tab. Page values
    // are also used as tab indices by setCurrentIndex, widget(p) and setTabTextColor, so the order
    // of tabs here must match the enum.
    const auto page = [&](Page p, const QString& title, const QStringList& headers) {
        auto* model = new RowsModel(headers, this);
        model->setTranslator(translator);
        m_models[p] = model;
        QTableView* grid = makeGrid(model, m_pages);
        grid->setObjectName(title);
        m_pages->addTab(grid, title);
    };
    const QStringList trans = server::TMonitor::gridHeaders();
    page(AllEvents, QStringLiteral("Latest All Event List"), trans);
    page(AlarmEvents, QStringLiteral("Latest Alarm Event List"), trans);
    page(Doors, QStringLiteral("Door List"), server::doorListHeaders());
    page(Controllers, QStringLiteral("Controller List"), server::controllerListHeaders());

    m_clientModel = new link::ClientGridModel(this);
    m_clientModel->setTranslator(translator);
    m_clientGrid = makeGrid(m_clientModel, m_pages);
    // Each client column takes its width from ClientGridModel::ColumnWidths.
    for (int c = 0; c < int(link::ClientGridModel::ColumnWidths.size()); ++c)
        m_clientGrid->setColumnWidth(c, link::ClientGridModel::ColumnWidths[std::size_t(c)]);
    // A double-click on a client row asks whether to disconnect that client.
    connect(m_clientGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { disconnectClientAt(i.row()); });
    m_pages->addTab(m_clientGrid, QStringLiteral("Connection List"));

    page(Feedback, QStringLiteral("Command Feedback"), trans);
    page(Exceptions, QStringLiteral("Command Exception"), trans);
    // The static_cast holds because these four tabs are grids made by page().
    for (Page p : {AllEvents, AlarmEvents, Feedback, Exceptions}) {
        auto* grid = static_cast<QTableView*>(m_pages->widget(p));
        // Eleven widths are applied to the transaction grids, starting from the first column.
        const int widths[] = {80, 65, 90, 95, 95, 95, 35, 35, 35, 60, 160};
        for (int c = 0; c < int(std::size(widths)); ++c)
            grid->setColumnWidth(c, widths[c]);
    }
    setCentralWidget(m_pages);
}

QAction* ServerMainWindow::makeAction(Act a, const QString& text, std::function<void()> fn)
{
    auto* action = new QAction(text, this);
    // Each action runs the function stored with it and is kept in m_actions under its Act key,
    // which is where action(), the toolbar and applyMenuRights find it.
    connect(action, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    m_actions[a] = action;
    return action;
}

void ServerMainWindow::buildMenus()
{
    // hk refers to the object owned by m_hk, which lives as long as the window and its actions.
    HousekeepingActions& hk = *m_hk;
    makeAction(Act::SoftwareSetting, QStringLiteral("Software Setting"), [&hk] { hk.softwareSetting(); });
    makeAction(Act::Backup, QStringLiteral("Backup And Restore"), [&hk] { hk.backup(); });
    makeAction(Act::PurgeTransactions, QStringLiteral("Purge Daily Transaction Records"),
               [&hk] { hk.purgeTransactions(); });
    makeAction(Act::PurgeAttendance, QStringLiteral("Purge Daily Attendance Records"), [&hk] { hk.purgeAttendance(); });
    makeAction(Act::ViewTransactionLog, QStringLiteral("View Transaction Log"), [this] {
        openLogFileViewer(m_core.logFolder(), m_core.exportFolder(), m_ui, this);
    });
    makeAction(Act::ViewAttendance, QStringLiteral("View Attendance Records"), [this] {
        // Does nothing while the session has no database.
        if (db::Database* db = m_core.session().database())
            openAttendanceView(*db, m_ui, this);
    });
    makeAction(Act::RebuildAttendance, QStringLiteral("Rebuild Attendance Records"), [this] {
        openAutoRebuildWindow(m_parts.autoRebuild, m_core.session().currentOperator().name, m_ui, this);
    });
    makeAction(Act::RebuildProgress, QStringLiteral("Rebuild Progress"), [this] {
        openRebuildProgressWindow(m_parts.rebuildProgress, m_parts.cancelRebuild,
                                  m_core.session().currentOperator().name, m_ui, this);
    });
    makeAction(Act::EraseAttendance, QStringLiteral("Erase Attendance Records"), [&hk] { hk.eraseAttendance(); });
    makeAction(Act::RestrictConnection, QStringLiteral("Restrict Connection"), [&hk] { hk.toggleRestriction(); });
    m_actions[Act::RestrictConnection]->setCheckable(true);
    // The check mark follows HousekeepingActions' restrictionChanged signal rather than the click
    // itself.
    connect(&hk, &HousekeepingActions::restrictionChanged, m_actions[Act::RestrictConnection], &QAction::setChecked);
    makeAction(Act::SqlScript, QStringLiteral("SQL Script Executer"), [&hk] { hk.sqlScript(); });
    makeAction(Act::HelpContents, QStringLiteral("Contents"), [this] { showHelp(); });
    makeAction(Act::About, QStringLiteral("About"), [this] {
        m_boxes.notice(QString::fromLatin1(server::kServerTitle), QStringLiteral("Gardova CS Server"));
    });
    makeAction(Act::Logout, QStringLiteral("Logout"), [this] { logout(); });
    makeAction(Act::Exit, QStringLiteral("Exit"), [this] { exitFromMenu(); });
    // Ctrl+X exits the program, through the same session checks as the Exit menu item.
    m_actions[Act::Exit]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    makeAction(Act::CardUsers, QStringLiteral("[F9] Card User List"), [this] {
        if (db::Database* db = m_core.session().database())
            openCardUserWindow(*db, m_core.logFolder(), m_ui, this);
    });
    makeAction(Act::TransactionServer, QStringLiteral("Transaction Server"), [this] {
        // Opens only when the core has a feed server.
        if (m_core.feedServer())
            openFeedWindow(*m_core.feedServer(), m_ui.dialogs(), this);
    });
    makeAction(Act::Acknowledge, QStringLiteral("[F8] Acknowledge Alarm"), [this] { acknowledge(); });

    QMenu* system = menuBar()->addMenu(QStringLiteral("System"));
    system->addAction(action(Act::SoftwareSetting));
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->addAction(action(Act::Backup));
    QMenu* house = tools->addMenu(QStringLiteral("HouseKeeping"));
    house->setObjectName(QStringLiteral("HouseKeeping"));
    house->addAction(action(Act::PurgeTransactions));
    house->addAction(action(Act::PurgeAttendance));
    tools->addAction(action(Act::ViewTransactionLog));
    QMenu* attendance = tools->addMenu(QStringLiteral("Daily Time Attendance"));
    attendance->setObjectName(QStringLiteral("DailyTimeAttendance"));
    attendance->addAction(action(Act::ViewAttendance));
    attendance->addAction(action(Act::RebuildAttendance));
    attendance->addAction(action(Act::RebuildProgress));
    attendance->addAction(action(Act::EraseAttendance));
    tools->addSeparator();
    tools->addAction(action(Act::RestrictConnection));
    tools->addAction(action(Act::SqlScript));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->addAction(action(Act::HelpContents));
    help->addAction(action(Act::About));
    QMenu* quit = menuBar()->addMenu(QStringLiteral("Quit"));
    quit->addAction(action(Act::Logout));
    quit->addAction(action(Act::Exit));

    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* systemButton = new QAction(QStringLiteral("System"), this);
    // The toolbar's System and Tool buttons trigger the SoftwareSetting and Backup actions. Only
    // Tool mirrors its action's enabled state, through the changed signal.
    connect(systemButton, &QAction::triggered, action(Act::SoftwareSetting), &QAction::trigger);
    auto* toolButton = new QAction(QStringLiteral("Tool"), this);
    connect(toolButton, &QAction::triggered, action(Act::Backup), &QAction::trigger);
    connect(action(Act::Backup), &QAction::changed, toolButton,
            [this, toolButton] { toolButton->setEnabled(action(Act::Backup)->isEnabled()); });
    bar->addAction(systemButton);
    bar->addAction(toolButton);
    bar->addSeparator();
    bar->addAction(action(Act::CardUsers));
    bar->addAction(action(Act::TransactionServer));
    auto* rebuildStatus = new QAction(QStringLiteral("Rebuild Time Attendance Status"), this);
    rebuildStatus->setObjectName(QStringLiteral("rebuildStatus"));
    rebuildStatus->setCheckable(true);
    // showRebuildStatus sets the check mark every second from rebuildBusy.
    connect(rebuildStatus, &QAction::triggered, this, [this, rebuildStatus] {
        rebuildStatus->setChecked(!rebuildStatus->isChecked());  // the mark follows the rebuild, not clicks
        action(Act::RebuildAttendance)->trigger();
    });
    m_rebuildStatus = rebuildStatus;
    bar->addAction(rebuildStatus);
    bar->addSeparator();
    bar->addAction(action(Act::Acknowledge));
    bar->addSeparator();
    bar->addAction(action(Act::Logout));
    bar->addAction(action(Act::Exit));
}

void ServerMainWindow::buildStatusBar()
{
    const auto panel = [this](const QString& name, int minWidth) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setMinimumWidth(minWidth);
        l->setFrameShape(QFrame::StyledPanel);
        l->setProperty("tag", 99);  // shows values, not captions
        return l;
    };
    m_clock = panel(QStringLiteral("clock"), 190);
    m_disk = panel(QStringLiteral("hddLevel"), 190);
    m_disk->setStyleSheet(panelStyle(QColor(Qt::white), QColor(128, 0, 128)));
    m_user = panel(QStringLiteral("user"), 120);
    m_bus[0] = panel(QStringLiteral("bus0"), 80);
    m_bus[1] = panel(QStringLiteral("bus1"), 80);
    m_bus[0]->setText(tr(QStringLiteral("Bus 0")));
    m_bus[1]->setText(tr(QStringLiteral("Bus 1")));
    m_alarm = panel(QStringLiteral("beeper"), 200);
    m_last = panel(QStringLiteral("lastTransaction"), 300);
    // Plain text, so a transaction line is never read as markup.
    m_last->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(8);
    m_last->setFont(mono);

    // The last-transaction line gets its own row under the panels.
    auto* top = statusBar();
    // The panels appear left to right in this order. m_last sits on the bottom toolbar instead.
    for (QLabel* l : {m_clock, m_disk, m_user, m_bus[0], m_bus[1], m_alarm})
        top->addWidget(l);
    auto* lastBar = new QToolBar(QStringLiteral("Last Trans"), this);
    lastBar->setObjectName(QStringLiteral("lastTransBar"));
    lastBar->setMovable(false);
    lastBar->addWidget(m_last);
    addToolBar(Qt::BottomToolBarArea, lastBar);
}

void ServerMainWindow::buildKeys()
{
    // Shortcuts are application-wide, so they also fire while another window of the application
    // has focus. An empty function is accepted and does nothing.
    const auto key = [this](Qt::Key k, std::function<void()> fn) {
        auto* s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, [fn = std::move(fn)] {
            if (fn)
                fn();
        });
    };
    key(Qt::Key_F1, [this] { showHelp(); });
    key(Qt::Key_F3, [this] { action(Act::SoftwareSetting)->trigger(); });
    key(Qt::Key_F8, [this] { acknowledge(); });
    key(Qt::Key_F9, [this] { action(Act::CardUsers)->trigger(); });
    // F2 runs the SQL script only when its action is enabled, that is when the session allows SQL
    // scripts. F3 and F9 trigger their actions without this check.
    key(Qt::Key_F2, [this] {
        if (action(Act::SqlScript)->isEnabled())
            action(Act::SqlScript)->trigger();
    });
    // F10 is taken with an empty function, so pressing it does nothing.
    key(Qt::Key_F10, {});
}

void ServerMainWindow::applyMenuRights()
{
    // Runs after every login and logout, so the enabled state of each action follows the current
    // operator's rights.
    const server::TMenuRights& rights = m_core.session().rights();
    using server::ServerMenuItem;
    action(Act::Backup)->setEnabled(rights.allows(ServerMenuItem::BackupAndRestore));
    for (Act a : {Act::PurgeTransactions, Act::PurgeAttendance})
        action(a)->setEnabled(rights.allows(ServerMenuItem::HouseKeeping));
    // Disables the submenu entry itself as well as the actions inside it.
    if (auto* house = findChild<QMenu*>(QStringLiteral("HouseKeeping")))
        house->menuAction()->setEnabled(rights.allows(ServerMenuItem::HouseKeeping));
    action(Act::ViewTransactionLog)->setEnabled(rights.allows(ServerMenuItem::ViewTransactionLog));
    for (Act a : {Act::ViewAttendance, Act::RebuildAttendance, Act::RebuildProgress, Act::EraseAttendance})
        action(a)->setEnabled(rights.allows(ServerMenuItem::DailyTimeAttendance));
    if (auto* att = findChild<QMenu*>(QStringLiteral("DailyTimeAttendance")))
        att->menuAction()->setEnabled(rights.allows(ServerMenuItem::DailyTimeAttendance));
    action(Act::RestrictConnection)->setEnabled(rights.allows(ServerMenuItem::RestrictConnection));
    // SQL scripts follow the session's own flag rather than a menu right.
    action(Act::SqlScript)->setEnabled(m_core.session().sqlScriptAllowed());
}

void ServerMainWindow::updateUserPanel()
{
    m_user->setText(m_core.session().userPanelText());
}

// --- monitor ------------------------------------------------------------

void ServerMainWindow::showTransactions(Page page, const std::deque<model::TOnlineTrans>& list)
{
    const server::TMonitor& monitor = m_core.monitor();
    std::vector<QStringList> rows;
    std::vector<QColor> colours;
    rows.reserve(list.size());
    // Newest first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        rows.push_back(monitor.gridRow(*it));
        // Each row's colour sits at the same index as the row: red for the alarm class, navy
        // otherwise.
        colours.push_back(model::alarmClass(it->code.str()) == model::AlarmClass::Alarm ? kRed : kNavy);
    }
    m_models[page]->setRows(std::move(rows), std::move(colours));
}

void ServerMainWindow::maximiseRequested()
{
    showMaximized();
    raise();
    activateWindow();
}

void ServerMainWindow::onlineListChanged()
{
    showTransactions(AllEvents, m_core.monitor().onlineList());
}

void ServerMainWindow::alarmListChanged()
{
    showTransactions(AlarmEvents, m_core.monitor().alarmList());
    // The tab title turns red while the monitor asks for it, and an invalid QColor restores the
    // default colour.
    m_pages->tabBar()->setTabTextColor(AlarmEvents, m_core.monitor().alarmTitleRed() ? kRed : QColor());
}

void ServerMainWindow::commandListsChanged()
{
    showTransactions(Feedback, m_core.monitor().feedbackList());
    showTransactions(Exceptions, m_core.monitor().exceptionList());
}

void ServerMainWindow::doorGridChanged()
{
    db::Database* db = m_core.session().database();
    if (!db)
        return;
    try {
        // Builds the door rows from the database's door list together with the core's door states.
        // A DbError is shown in a box, and the grid keeps its old rows.
        m_models[Doors]->setRows(
            server::doorListRows(server::readDoorList(*db), m_core.doors(), [this](const QString& s) { return tr(s); }));
    } catch (const db::DbError& e) {
        m_boxes.error(QString::fromLatin1(server::kServerTitle), e.message());
    }
}

void ServerMainWindow::controllerGridChanged()
{
    db::Database* db = m_core.session().database();
    if (!db)
        return;
    try {
        const auto entries = server::readControllerList(*db);
        std::vector<QStringList> rows;
        // The rows are built inside withTable, and the model is updated after it returns.
        m_core.comm().withTable([&](const model::ControllerTable& t) {
            rows = server::controllerListRows(entries, t, [this](const QString& s) { return tr(s); });
        });
        m_models[Controllers]->setRows(std::move(rows));
    } catch (const db::DbError& e) {
        m_boxes.error(QString::fromLatin1(server::kServerTitle), e.message());
    }
}

void ServerMainWindow::lastTransactionChanged()
{
    const server::TMonitor& monitor = m_core.monitor();
    m_last->setText(monitor.lastTransText());
    m_last->setStyleSheet(panelStyle(monitor.lastTransColour() == server::TextColour::Red ? kRed : kNavy));
}

void ServerMainWindow::alarmPanelRestored()
{
    m_pages->tabBar()->setTabTextColor(AlarmEvents, QColor());
    // An empty stylesheet returns the panel and tab to their default look.
    m_alarm->setStyleSheet(QString());
}

void ServerMainWindow::showBeeperTick(const server::TBeeper::Tick& tick)
{
    // Red with the low tone, yellow with the high one, as the beeper alternates.
    switch (tick.panel) {
    case server::PanelColour::Red:
        m_alarm->setStyleSheet(panelStyle(QColor(Qt::black), kRed));
        break;
    case server::PanelColour::Yellow:
        m_alarm->setStyleSheet(panelStyle(QColor(Qt::black), QColor(Qt::yellow)));
        break;
    case server::PanelColour::Normal:
        // Clears the stylesheet only when one is set, so Normal ticks do not restyle the panel
        // every time.
        if (!m_alarm->styleSheet().isEmpty())
            m_alarm->setStyleSheet(QString());
        break;
    }
}

void ServerMainWindow::showBus(int bus, int unit, bool down)
{
    // Bus 1 with unit 5 shows "Bus 1 : 05", with the "Bus 1" part translated, in green when up and
    // red when down.
    m_bus[bus]->setText(tr(QStringLiteral("Bus %1").arg(bus)) + QStringLiteral(" : %1").arg(unit, 2, 10, QLatin1Char('0')));
    m_bus[bus]->setStyleSheet(panelStyle(down ? kRed : QColor(0, 128, 0)));
}

// --- timers -------------------------------------------------------------

void ServerMainWindow::secondTick()
{
    m_clock->setText(server::clockText(m_parts.clock->now()));
    // The beeper panel's caption; its colour follows the beeper's ticks.
    m_alarm->setText(tr(m_core.beeper().caption()));
    showRebuildStatus();
    refreshClients();

    db::Database* db = m_core.session().database();
    // Once the connection is found closed, m_closing stops the error box from repeating each
    // second and lets closeEvent skip the exit checks.
    if (db && !m_closing && !db->connection().isOpen()) {
        m_boxes.error(QString::fromLatin1(server::kServerTitle), QStringLiteral("DB Connection Lost"));
        m_closing = true;
        close();
    }
}

void ServerMainWindow::showRebuildStatus()
{
    // The check mark shows whether a rebuild is running, whatever the operator clicked.
    m_rebuildStatus->setChecked(m_parts.rebuildStatus->rebuildBusy());
    if (!m_parts.rebuildProgress)
        return;
    // The hint shows the running job's panels.
    QStringList lines;
    // Skips empty panels and a panel equal to the one just before it: panels "A", "A", "", "B"
    // give the lines "A" and "B".
    for (const QString& p : m_parts.rebuildProgress->snapshot())
        if (!p.isEmpty() && (lines.isEmpty() || lines.last() != p))
            lines << p;
    const QString hint = QStringLiteral("Rebuild Time Attendance Status") +
                         (lines.isEmpty() ? QString() : u'\n' + lines.join(u'\n'));
    // Sets the tooltip only when it changes, because this runs every second.
    if (m_rebuildStatus->toolTip() != hint)
        m_rebuildStatus->setToolTip(hint);
}

void ServerMainWindow::diskTick()
{
    // Stops updating the disk panel once closing has begun.
    if (m_closing)
        return;
    const auto bytes = server::freeDiskBytes(m_core.config().programFolder);
    // When free space cannot be read, the panel shows its caption instead of a value.
    m_disk->setText(bytes ? server::diskSpaceText(*bytes, [this](const QString& s) { return tr(s); })
                          : tr(QStringLiteral("HDD Level")));
}

void ServerMainWindow::refreshClients()
{
    m_clientModel->setRows(m_core.clientManager().grid());
}

// --- operator actions ----------------------------------------------------

void ServerMainWindow::acknowledge()
{
    // A call that arrives while one is already running returns at once, so the alarms are
    // acknowledged only once.
    if (m_inAcknowledge)
        return;
    m_inAcknowledge = true;
    m_core.monitor().acknowledge(m_core.session().currentOperator().userId);
    m_inAcknowledge = false;
}

server::PasswordPrompt ServerMainWindow::prompt()
{
    // An injected prompt takes precedence. Otherwise a "Password Entry" dialog owned by this
    // window is used.
    return m_parts.passwordPrompt ? m_parts.passwordPrompt : passwordDialogPrompt(m_ui.dialogs(), this);
}

bool ServerMainWindow::defaultRelogin()
{
    // The first re-login is pre-filled with the ini user id, and later ones with the last id that
    // logged in.
    QString user = m_lastUserId.isEmpty() ? m_core.serverIni().userId : m_lastUserId;
    for (;;) {
        // Asks again after any outcome other than a login, a connection failure or a database
        // error.
        const auto outcome = runLoginReplacingSeeded(m_core, m_ui, user, this);
        if (outcome == server::LoginOutcome::LoggedIn) {
            m_lastUserId = user;
            return true;
        }
        if (outcome == server::LoginOutcome::ConnectFailed || outcome == server::LoginOutcome::DatabaseError)
            return false;
    }
}

void ServerMainWindow::logout()
{
    // Logout asks for a password through prompt(). Any outcome other than LoggedOut leaves the
    // window as it is.
    const server::LogoutOutcome o = m_core.logout(prompt());
    if (o != server::LogoutOutcome::LoggedOut)
        return;
    // Shows the logged-out state before re-login, then shows the new user and rights after it.
    m_pages->setCurrentIndex(AllEvents);
    updateUserPanel();
    applyMenuRights();
    const bool again = m_parts.relogin ? m_parts.relogin() : defaultRelogin();
    // A failed re-login closes the window, and m_closing makes closeEvent skip the exit checks.
    if (!again) {
        m_closing = true;
        close();
        return;
    }
    updateUserPanel();
    applyMenuRights();
}

void ServerMainWindow::exitFromMenu()
{
    // The session decides from the alarm state, a password prompt, polling and the store drain
    // whether the program may exit.
    const server::ExitOutcome o = m_core.session().exitFromMenu(m_core.monitor().alarmState(), prompt(),
                                                                m_core.polling(), m_core.storeDrain());
    if (o == server::ExitOutcome::Close) {
        m_closing = true;
        close();
    }
}

void ServerMainWindow::closeEvent(QCloseEvent* event)
{
    // A close from the title bar or the system also goes through the session, unless a path above
    // has already set m_closing.
    if (!m_closing) {
        const server::ExitOutcome o = m_core.session().closeRequested(m_core.monitor().alarmState(), prompt(),
                                                                      m_core.polling(), m_core.storeDrain());
        m_closing = o == server::ExitOutcome::Close;
    }
    if (!m_closing) {
        event->ignore();
        return;
    }
    // Stops the timers so that no tick runs while the window is being torn down.
    m_secondTimer.stop();
    m_diskTimer.stop();
    event->accept();
}

void ServerMainWindow::disconnectClientAt(int row)
{
    // Rows outside the client slots are ignored. Slot numbers start at 1, so row 0 disconnects
    // client 1.
    if (row < 0 || row >= link::SlotCount)
        return;
    if (m_boxes.ask(QString::fromLatin1(server::kServerTitle), QStringLiteral("DisConnect this client?")))
        m_core.clients().disconnectClient(row + 1);
}

void ServerMainWindow::showPopulate()
{
    lang::TTSLEngine* language = m_parts.language;
    // Replacing the pointer destroys any previous populate window. The translator captures the
    // language engine, not this window.
    m_populateWindow = std::make_unique<PopulateWindow>(
        m_populate, [language](const QString& s) { return language ? language->translateText(s) : s; }, this);
    m_populateWindow->show();
}

void ServerMainWindow::showHelp()
{
    const QString file = QDir(m_core.config().programFolder).filePath(QStringLiteral("VOZUVURE.RUZ"));
    // A missing help file and a failed open both show the same notice.
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        m_boxes.notice(QString::fromLatin1(server::kServerTitle), QStringLiteral("Help file not found!"));
}

}  // namespace gv::ui
