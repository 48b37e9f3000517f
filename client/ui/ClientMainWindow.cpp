/*
 * Builds the client's main window from catalogues: the menu tree from menuChildren, tool buttons
 * from toolBarButtons, the monitor pages as grids over RowsModel, and a status bar. Menu leaves,
 * and tool buttons that have a source menu path, call openItem, which asks the TWindowCatalogue to
 * open the path. Hot-key buttons emit hotKey instead. Actions are kept in maps keyed by path or
 * name, so enableAllMenus, applyRights and setLoggedIn can switch them later. The constructor ends
 * logged out, so hot keys start disabled.
 */
#include "client/ui/ClientMainWindow.h"

#include "client/MainMenu.h"
#include "client/MenuRights.h"
#include "client/PcSetting.h"
#include "client/monitor/ClientMonitor.h"
#include "common/MessageBoxes.h"
#include "common/widgets/RowsModel.h"
#include "common/widgets/UiBits.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QToolBar>

#include <functional>

namespace gv::client {
namespace {

// Style for a monitor grid: lime text on black, with the selection colour taken from current, e.g.
// "blue" for the event pages and "teal" for the door and controller pages.
QString gridStyle(const char* current)
{
    return QStringLiteral("QTableView { background: black; color: lime; gridline-color: #404040;"
                          " selection-background-color: %1; selection-color: white; }"
                          "QHeaderView::section { background: silver; color: black; }")
        .arg(QLatin1String(current));
}

}  // namespace

ClientMainWindow::ClientMainWindow(const TWindowCatalogue& catalogue, IMessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), m_catalogue(catalogue), m_boxes(boxes)
{
    setWindowTitle(Title);
    buildMenus();
    buildToolBar();
    buildPages();
    buildStatusBar();
    setLoggedIn(false);
    resize(1280, 720);
}

void ClientMainWindow::buildMenus()
{
    // Recursive walk of the menu tree. A path with children becomes a submenu, placed on the menu
    // bar when menu is null at the top level. A path without children becomes an action that opens
    // the item. Both kinds go into m_menuActions under their path, so rights and lookups can
    // address submenus as well as items.
    std::function<void(QMenu*, const QString&)> fill = [&](QMenu* menu, const QString& parent) {
        for (const QString& path : menuChildren(parent)) {
            const QStringList children = menuChildren(path);
            QAction* action = nullptr;
            if (!children.isEmpty()) {
                QMenu* sub = menu ? menu->addMenu(menuCaption(path)) : menuBar()->addMenu(menuCaption(path));
                sub->setObjectName(path);
                action = sub->menuAction();
                fill(sub, path);
            } else {
                action = menu->addAction(menuCaption(path));
                if (const QString keys = menuShortcut(path); !keys.isEmpty())
                    action->setShortcut(QKeySequence(keys));
                // path is captured by value because the lambda runs long after this loop has moved
                // on.
                connect(action, &QAction::triggered, this, [this, path] { openItem(path); });
            }
            action->setObjectName(path);
            m_menuActions[path] = action;
        }
    };
    fill(nullptr, QString());
}

void ClientMainWindow::buildToolBar()
{
    // The button-to-menu-path map is filled before any button is made, so each button can be
    // checked for a menu item it mirrors.
    for (const ToolButtonSource& s : toolButtonSources())
        m_toolSource[QLatin1String(s.button)] = QLatin1String(s.menuPath);
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    for (const QString& name : toolBarButtons()) {
        QAction* a = bar->addAction(name);
        a->setObjectName(name);
        m_toolActions[name] = a;
        // A button that mirrors a menu item opens that item and gets no hot key; continue skips
        // the hot-key search for it.
        if (const auto source = m_toolSource.find(name); source != m_toolSource.end()) {
            const QString path = source->second;
            connect(a, &QAction::triggered, this, [this, path] { openItem(path); });
            continue;
        }
        for (const HotKeyAction& h : hotKeyActions()) {
            if (name == QLatin1String(h.caption)) {
                a->setShortcut(QKeySequence(QLatin1String(h.key)));
                // An application shortcut fires while any window of the application is active, not
                // only while the main window has focus.
                a->setShortcutContext(Qt::ApplicationShortcut);
                connect(a, &QAction::triggered, this, [this, name] { Q_EMIT hotKey(name); });
            }
        }
    }
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("PC Beeper Control ")));
    m_beeper = new QComboBox;
    m_beeper->setObjectName(QStringLiteral("PC Beeper Control"));
    m_beeper->addItems(alarmTypeChoices());
    bar->addWidget(m_beeper);

}

void ClientMainWindow::buildPages()
{
    m_pages = new QTabWidget;
    // makePage creates a grid over a new RowsModel parented to the window, records both at the
    // page's index in the arrays, sets the widths in column order and returns the grid for its
    // tab.
    const auto makePage = [this](MonitorPage page, const QStringList& headers, const std::vector<int>& widths,
                                 const char* current) {
        auto* model = new ui::RowsModel(headers, this);
        QTableView* grid = ui::makeGrid(model, nullptr);
        grid->setObjectName(QStringLiteral("grid%1").arg(int(page)));
        grid->setAlternatingRowColors(false);
        grid->verticalHeader()->hide();
        grid->setStyleSheet(gridStyle(current));
        for (std::size_t i = 0; i < widths.size(); ++i)
            grid->setColumnWidth(int(i), widths[i]);
        m_models[std::size_t(page)] = model;
        m_grids[std::size_t(page)] = grid;
        return grid;
    };
    const auto events = [&](MonitorPage page) {
        return makePage(page, TClientMonitor::eventHeaders(), TClientMonitor::eventWidths(), "blue");
    };
    m_pages->addTab(events(MonitorPage::Online), QStringLiteral("Latest All Event List"));
    m_pages->addTab(events(MonitorPage::Alarm), QStringLiteral("Latest Alarm Event List"));
    m_pages->addTab(events(MonitorPage::Feedback), QStringLiteral("Command Feedback"));
    m_pages->addTab(events(MonitorPage::Exception), QStringLiteral("Command Exception"));
    m_pages->addTab(makePage(MonitorPage::Doors, TClientMonitor::doorHeaders(), TClientMonitor::doorWidths(), "teal"),
                    QStringLiteral("Door List"));
    m_pages->addTab(makePage(MonitorPage::Controllers, TClientMonitor::controllerHeaders(),
                             TClientMonitor::controllerWidths(), "teal"),
                    QStringLiteral("Controller List"));

    m_cardTabs = new QTabWidget;
    const std::pair<CardUserList, const char*> cardPages[] = {{CardUserList::Installed, "Card Installed"},
                                                               {CardUserList::Expired, "Card Expired"},
                                                               {CardUserList::Inactive, "Inactive Card"}};
    for (const auto& [list, title] : cardPages) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        // The page index is CardsInstalled offset by the list's value, which relies on the card
        // pages following CardsInstalled in MonitorPage in the same order as CardUserList.
        const auto page = MonitorPage(int(MonitorPage::CardsInstalled) + int(list));
        const QStringList headers = TClientMonitor::cardUserHeaders(list);
        // Every card column gets a width of 100, and each total label starts from a count of zero.
        layout->addWidget(makePage(page, headers, std::vector<int>(std::size_t(headers.size()), 100), "blue"));
        auto* total = new QLabel(TClientMonitor::cardUserTotal(list, 0));
        total->setObjectName(QLatin1String(title));
        layout->addWidget(total);
        m_cardTotals[std::size_t(list)] = total;
        m_cardTabs->addTab(box, QLatin1String(title));
    }
    m_pages->addTab(m_cardTabs, QStringLiteral("Card User List"));
    setCentralWidget(m_pages);
}

QWidget* ClientMainWindow::pageWidget(MonitorPage page) const
{
    // The three card pages share one tab widget, so any card page maps to m_cardTabs rather than
    // to its grid.
    return page >= MonitorPage::CardsInstalled ? static_cast<QWidget*>(m_cardTabs) : grid(page);
}

void ClientMainWindow::buildStatusBar()
{
    m_lastTransaction = new QLabel;
    m_lastTransaction->setObjectName(QStringLiteral("LastTransaction"));
    m_clock = new QLabel;
    m_freeSpace = new QLabel;
    m_user = new QLabel;
    m_photoButton = new QPushButton(QStringLiteral("Online Photo"));
    m_photoButton->setObjectName(QStringLiteral("Online Photo"));
    m_logButton = new QPushButton(QStringLiteral("Log"));
    m_logButton->setObjectName(QStringLiteral("Log Viewer"));
    connect(m_logButton, &QPushButton::clicked, this, [this] { openItem(QStringLiteral("Report/Log Transaction")); });
    m_alarmPanel = new QLabel(QStringLiteral(" Alarm "));
    m_alarmPanel->setObjectName(QStringLiteral("AlarmPanel"));
    m_alarmPanel->setMinimumWidth(60);
    m_alarmPanel->setAlignment(Qt::AlignCenter);
    // The last-transaction label stretches over the left side; the rest sit on the right as
    // permanent widgets in the order added.
    statusBar()->addWidget(m_lastTransaction, 1);
    statusBar()->addPermanentWidget(m_alarmPanel);
    statusBar()->addPermanentWidget(m_clock);
    statusBar()->addPermanentWidget(m_freeSpace);
    statusBar()->addPermanentWidget(m_user);
    statusBar()->addPermanentWidget(m_photoButton);
    statusBar()->addPermanentWidget(m_logButton);
}

bool ClientMainWindow::menuEnabled(const QString& path) const
{
    const QAction* a = menuAction(path);
    // An unknown path counts as disabled.
    return a && a->isEnabled();
}

QAction* ClientMainWindow::menuAction(const QString& path) const
{
    const auto it = m_menuActions.find(path);
    return it == m_menuActions.end() ? nullptr : it->second;
}

QAction* ClientMainWindow::toolAction(const QString& name) const
{
    const auto it = m_toolActions.find(name);
    return it == m_toolActions.end() ? nullptr : it->second;
}

void ClientMainWindow::enableAllMenus()
{
    for (auto& [path, action] : m_menuActions)
        action->setEnabled(true);
    // Only buttons that mirror a menu item are switched on here; hot-key buttons keep the state
    // setLoggedIn gave them.
    for (auto& [name, path] : m_toolSource) {
        if (QAction* a = toolAction(name))
            a->setEnabled(true);
    }
}

void ClientMainWindow::applyRights(const std::map<QString, bool>& enabledItems)
{
    for (auto& [path, action] : m_menuActions) {
        // A path missing from enabledItems stays enabled only when it has no slash, so "System"
        // stays on while an unlisted "System/Software Setting" is switched off.
        const auto it = enabledItems.find(path);
        // Top menus carry no right of their own.
        action->setEnabled(it == enabledItems.end() ? !path.contains(u'/') : it->second);
    }
    // toolButtonStates derives each mirrored button's state from the same item map, so a button
    // follows its menu item.
    for (const auto& [name, on] : toolButtonStates(enabledItems)) {
        if (QAction* a = toolAction(name))
            a->setEnabled(on);
    }
}

void ClientMainWindow::setLoggedIn(bool loggedIn)
{
    // Only tool buttons whose caption matches a hot-key caption are switched.
    for (const HotKeyAction& h : hotKeyActions()) {
        if (QAction* a = toolAction(QLatin1String(h.caption)))
            a->setEnabled(loggedIn);
    }
}

void ClientMainWindow::setUserText(const QString& text)
{
    m_user->setText(text);
}

void ClientMainWindow::setCompany(const QString& company)
{
    setWindowTitle(mainWindowCaption(Title, company));
}

void ClientMainWindow::openItem(const QString& path)
{
    // A path the catalogue cannot open produces a notice that names it, instead of doing nothing.
    if (!m_catalogue.open(path))
        m_boxes.notice(QStringLiteral("Gardova Client"), TWindowCatalogue::notAvailableText(path));
}

}  // namespace gv::client
