#include "client/ui/ClientMainWindow.h"

#include "client/MainMenu.h"
#include "client/MenuRights.h"
#include "client/PcSetting.h"
#include "common/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>

#include <functional>

namespace gv::client {
namespace {

struct Column {
    const char* title;
    int width;
};

const Column kEventColumns[] = {
    {"Date", 60},     {"Time", 45},      {"Computer", 70}, {"IP Addr", 100}, {"Controller", 60}, {"Door Name", 60},
    {"Bus", 23},      {"Add", 23},       {"Rdr", 23},      {"Card No", 45},  {"Card Name", 100}, {"Transactions", 180},
};
const Column kDoorColumns[] = {{"Door#", 80},   {"Door Name", 100}, {"Description", 200}, {"Bus No", 80},
                               {"Unit No", 80}, {"Door No", 80},    {"Alarm", 80},        {"Security", 80}};
const Column kControllerColumns[] = {{"Controller#", 80}, {"Controller Name", 120}, {"Bus No", 80}, {"Unit No", 80},
                                     {"Status", 120},     {"Site Type", 100},       {"Site Name", 160}};
const Column kCardColumns[] = {{"Card#", 60},      {"Card Number", 80}, {"Staff Code", 80},  {"Name", 160},
                               {"Department", 100}, {"Job Title", 100},  {"Door Access", 80}, {"Enable", 60}};

template <std::size_t N>
QTableWidget* listPage(const Column (&columns)[N])
{
    auto* t = new QTableWidget(0, int(N));
    QStringList titles;
    for (std::size_t i = 0; i < N; ++i) {
        titles << QLatin1String(columns[i].title);
        t->setColumnWidth(int(i), columns[i].width);
    }
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->setStyleSheet(QStringLiteral("QTableWidget { background: black; color: lime; }"
                                    "QHeaderView::section { background: silver; color: black; }"));
    return t;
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
    for (const ToolButtonSource& s : toolButtonSources())
        m_toolSource[QLatin1String(s.button)] = QLatin1String(s.menuPath);
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    for (const QString& name : toolBarButtons()) {
        QAction* a = bar->addAction(name);
        a->setObjectName(name);
        m_toolActions[name] = a;
        if (const auto source = m_toolSource.find(name); source != m_toolSource.end()) {
            const QString path = source->second;
            connect(a, &QAction::triggered, this, [this, path] { openItem(path); });
            continue;
        }
        for (const HotKeyAction& h : hotKeyActions()) {
            if (name == QLatin1String(h.caption)) {
                a->setShortcut(QKeySequence(QLatin1String(h.key)));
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
    m_pages->addTab(listPage(kEventColumns), QStringLiteral("Latest All Event List"));
    m_pages->addTab(listPage(kEventColumns), QStringLiteral("Latest Alarm Event List"));
    m_pages->addTab(listPage(kEventColumns), QStringLiteral("Command Feedback"));
    m_pages->addTab(listPage(kEventColumns), QStringLiteral("Command Exception"));
    m_pages->addTab(listPage(kDoorColumns), QStringLiteral("Door List"));
    m_pages->addTab(listPage(kControllerColumns), QStringLiteral("Controller List"));
    m_pages->addTab(listPage(kCardColumns), QStringLiteral("Card User List"));
    setCentralWidget(m_pages);
}

void ClientMainWindow::buildStatusBar()
{
    m_lastTransaction = new QLabel;
    m_clock = new QLabel;
    m_freeSpace = new QLabel;
    m_user = new QLabel;
    statusBar()->addWidget(m_lastTransaction, 1);
    statusBar()->addPermanentWidget(m_clock);
    statusBar()->addPermanentWidget(m_freeSpace);
    statusBar()->addPermanentWidget(m_user);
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
    for (auto& [name, path] : m_toolSource) {
        if (QAction* a = toolAction(name))
            a->setEnabled(true);
    }
}

void ClientMainWindow::applyRights(const std::map<QString, bool>& enabledItems)
{
    for (auto& [path, action] : m_menuActions) {
        const auto it = enabledItems.find(path);
        // Top menus carry no right of their own.
        action->setEnabled(it == enabledItems.end() ? !path.contains(u'/') : it->second);
    }
    for (const auto& [name, on] : toolButtonStates(enabledItems)) {
        if (QAction* a = toolAction(name))
            a->setEnabled(on);
    }
}

void ClientMainWindow::setLoggedIn(bool loggedIn)
{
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
    if (!m_catalogue.open(path))
        m_boxes.notice(QStringLiteral("Gardova Client"), TWindowCatalogue::notAvailableText(path));
}

}  // namespace gv::client
