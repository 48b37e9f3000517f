/*
 * Connects the live monitor to the main window. The monitor reports changes through the
 * IMonitorView calls, and each call only sets a dirty flag. The 500 ms drain timer has the monitor
 * drain its queue and then repaints just the pages whose flags are set. A one-second timer drives
 * the beeper, the clock and the photo countdown, and a five-second timer shows the free disk
 * space. The door popup, the menu's door commands and a double click on a controller row either
 * run commands through TDoorCommands or open a window from the catalogue, with in-progress flags
 * blocking re-entry.
 */
#include "client/ui/LiveMonitor.h"

#include "client/ClientSettings.h"
#include "client/MainMenu.h"
#include "client/ui/ClientMainWindow.h"
#include "client/ui/FloorPlanPanel.h"
#include "client/ui/OnlinePhotoWindow.h"
#include "common/MessageBoxes.h"
#include "common/widgets/RowsModel.h"
#include "common/widgets/UiBits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {
namespace {

using Command = TDoorCommands::Command;

// Any colour not listed here, including the default row colour, is drawn green.
QColor colourOf(RowColour c)
{
    switch (c) {
    case RowColour::Aqua: return QColor(0, 255, 255);
    case RowColour::Red: return QColor(255, 0, 0);
    case RowColour::Navy: return QColor(0, 0, 128);
    default: return QColor(0, 255, 0);
    }
}

// Splits the rows into two parallel vectors of the same length, so setRows gets exactly one colour
// for each row index.
void fill(ui::RowsModel* model, const std::vector<MonitorRow>& rows)
{
    std::vector<QStringList> cells;
    std::vector<QColor> colours;
    cells.reserve(rows.size());
    colours.reserve(rows.size());
    for (const MonitorRow& r : rows) {
        cells.push_back(r.cells);
        colours.push_back(colourOf(r.colour));
    }
    model->setRows(std::move(cells), std::move(colours));
}

// The menu item whose right enables a popup button.
QString menuPathOf(Command c)
{
    // Any command other than the two security commands checks the Pulse Door Open menu right.
    switch (c) {
    case Command::SecurityOn: return QStringLiteral("Download/Security On");
    case Command::SecurityOff: return QStringLiteral("Download/Security Off");
    default: return QStringLiteral("Download/Pulse Door Open");
    }
}

// These menu paths serve two purposes: they are the rights checked through menuEnabled, and they
// are the targets handed to the catalogue's openTargeted.
const QString kDoorSettingPath = QStringLiteral("Data/Door Setting/Individual Door Setting");
const QString kDownloadSettingsPath = QStringLiteral("Download/Reload Settings to Controller");

}  // namespace

LiveMonitor::LiveMonitor(ClientMainWindow& window, TClientMonitor& monitor, IMonitorTables& tables,
                         TDoorCommands& doors, TOnlinePhoto& photo, const TWindowCatalogue& catalogue,
                         const ui::WindowContext& ui, QString programFolder)
    : m_window(window), m_monitor(monitor), m_tables(tables), m_doors(doors), m_photo(photo), m_catalogue(catalogue),
      m_ui(ui), m_folder(std::move(programFolder)), m_photoWindow(std::make_unique<OnlinePhotoWindow>(photo, &window))
{
    // Registers this object as the monitor's view so its change calls arrive here; the destructor
    // sets the view back to null.
    m_monitor.setView(this);
    // The default ending shows the error and then leaves the event loop with exit code 1;
    // setEndProgram replaces it.
    m_end = [this](const QString& title, const QString& message) {
        m_ui.boxes().error(title, message);
        QCoreApplication::exit(1);
    };
    m_drainTimer.setInterval(DrainMs);
    m_secondTimer.setInterval(SecondMs);
    m_freeSpaceTimer.setInterval(FreeSpaceMs);
    connect(&m_drainTimer, &QTimer::timeout, this, [this] { drainTick(); });
    connect(&m_secondTimer, &QTimer::timeout, this, [this] { secondTick(); });
    connect(&m_freeSpaceTimer, &QTimer::timeout, this, [this] { freeSpaceTick(); });

    // The clicked row is used directly as an index into m_doorEntries, so the grid rows must stay
    // in the same order as those entries; refreshDoorList fills both from one list.
    connect(m_window.grid(MonitorPage::Doors), &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { openDoorPopup(i.row()); });
    connect(m_window.grid(MonitorPage::Controllers), &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { controllerActivated(i.row()); });
    connect(&m_window, &ClientMainWindow::hotKey, this, [this](const QString& k) { hotKey(k); });
    // Syncs the photo window straight away instead of waiting up to a second for the next
    // secondTick.
    connect(m_window.onlinePhotoButton(), &QPushButton::clicked, this, [this] {
        m_photo.enable();
        m_photoWindow->sync();
    });

    // The card-user lists are read again whenever their page is shown.
    connect(m_window.pages(), &QTabWidget::currentChanged, this, [this](int index) {
        // Compares widgets rather than tab indices, so moving the tabs does not break the refresh.
        if (m_window.pages()->widget(index) == m_window.cardUserTabs())
            refreshCardUsers();
    });

    QComboBox* beeper = m_window.beeperControl();
    {
        // While the blocker lives, setting the stored mode emits no currentIndexChanged; the
        // monitor instead gets the mode directly through setBeeperMode.
        const QSignalBlocker block(beeper);
        const int mode = ClientSettings::read(m_folder).beeper;
        // A stored mode outside the list falls back to 0; for example, -1 or 5 with three entries
        // both select index 0.
        beeper->setCurrentIndex(mode >= 0 && mode < beeper->count() ? mode : 0);
        m_monitor.setBeeperMode(beeper->currentIndex());
    }
    connect(beeper, &QComboBox::currentIndexChanged, this, [this](int mode) {
        // A warning is shown only when exactly two strings come back, passed as the notice's text
        // and detail.
        const QStringList warning = m_monitor.chooseBeeperMode(mode, m_folder);
        if (warning.size() == 2)
            m_ui.boxes().notice(m_ui.title(), warning[0], warning[1]);
    });
    // The alarm panel starts in the normal state, which clears its style sheet.
    alarmPanelChanged(PanelColour::Normal);
}

LiveMonitor::~LiveMonitor()
{
    m_monitor.setView(nullptr);
}

// The page models, this object's tr() and the monitor all share the same translator; it is moved
// into the monitor last because m_tr already holds a copy.
void LiveMonitor::setTranslator(MonitorTranslator tr)
{
    m_tr = tr;
    for (int page = 0; page < MonitorPageCount; ++page)
        m_window.model(MonitorPage(page))->setTranslator(tr);
    m_monitor.setTranslator(std::move(tr));
}

// Fills every list and calls the second and free-space ticks directly, so the clock and free space
// appear at once rather than after 1 s and 5 s; the card reload also runs here before the timers
// start.
void LiveMonitor::start()
{
    m_monitor.setRunning(true);
    m_monitor.refillStatusTables();
    refreshDoorList();
    refreshControllerList();
    refreshCardUsers();
    secondTick();
    freeSpaceTick();
    reloadCards();
    m_drainTimer.start();
    m_secondTimer.start();
    m_freeSpaceTimer.start();
}

void LiveMonitor::stop()
{
    // Only stops the timers; the monitor is not set back to not running.
    m_drainTimer.stop();
    m_secondTimer.stop();
    m_freeSpaceTimer.stop();
}

void LiveMonitor::drainTick()
{
    // Draining comes first because the monitor's change calls during the drain are what set the
    // flags that applyChanges reads.
    m_monitor.drainTimerTick();
    applyChanges();
}

void LiveMonitor::secondTick()
{
    m_monitor.beeperTimerTick();
    m_monitor.clockTick();
    m_window.clockLabel()->setText(m_monitor.clockText());
    m_photo.secondTick();
    m_photoWindow->sync();
}

void LiveMonitor::freeSpaceTick()
{
    // Reports the free bytes on the volume that holds the program folder.
    const QStorageInfo storage(m_folder);
    m_window.freeSpaceLabel()->setText(TClientMonitor::freeSpaceText(storage.bytesAvailable(), m_tr));
}

void LiveMonitor::fillEvents(MonitorPage page, const std::vector<MonitorRow>& rows)
{
    fill(m_window.model(page), rows);
    QTableView* grid = m_window.grid(page);
    if (!rows.empty()) {
        // For example, with 12 rows, row 11 is selected and scrolled into view.
        grid->selectRow(int(rows.size()) - 1);  // the newest row is current
        grid->scrollToBottom();
    }
}

void LiveMonitor::applyChanges()
{
    if (m_onlineDirty)
        fillEvents(MonitorPage::Online, m_monitor.onlineRows());
    if (m_alarmDirty) {
        fillEvents(MonitorPage::Alarm, m_monitor.alarmRows());
        QTabWidget* pages = m_window.pages();
        // The alarm tab's text turns red while the monitor asks for it; an invalid QColor returns
        // it to the default colour.
        pages->tabBar()->setTabTextColor(pages->indexOf(m_window.pageWidget(MonitorPage::Alarm)),
                                         m_monitor.alarmTitleRed() ? QColor(Qt::red) : QColor());
    }
    if (m_commandDirty) {
        fillEvents(MonitorPage::Feedback, m_monitor.feedbackRows());
        fillEvents(MonitorPage::Exception, m_monitor.exceptionRows());
    }
    if (m_doorDirty)
        refreshDoorList();
    if (m_controllerDirty)
        refreshControllerList();
    if (m_lastDirty) {
        QLabel* label = m_window.lastTransactionLabel();
        label->setText(m_monitor.lastTransactionText());
        // The label uses the same colour mapping as the grid rows, written as a style sheet colour
        // name.
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colourOf(m_monitor.lastTransactionColour()).name()));
    }
    if (m_floorDirty)
        updateFloorPlan();
    // The door and controller flags are not cleared here because the refresh functions clear them
    // at their own start.
    m_onlineDirty = m_alarmDirty = m_commandDirty = m_lastDirty = m_floorDirty = false;
}

void LiveMonitor::setFloorPlan(FloorPlanPanel* panel)
{
    // Passing null detaches the panel; the callbacks are installed only on a real panel.
    m_floorPlan = panel;
    if (!panel)
        return;
    panel->setDoorInAlarm([this](const QString& door) { return doorInAlarm(door); });
    connect(panel, &FloorPlanPanel::pointActivated, this, [this](const QString& door) {
        // Compares each trimmed door name with the name from the panel; the first match opens that
        // row's popup, and no match shows an error.
        for (std::size_t i = 0; i < m_doorEntries.size(); ++i) {
            if (m_doorEntries[i].name.trimmed() == door) {
                openDoorPopup(int(i));
                return;
            }
        }
        m_ui.error(tr(QStringLiteral("Door Not Found!!")));
    });
}

bool LiveMonitor::doorInAlarm(const QString& doorName)
{
    for (const DoorListEntry& d : m_doorEntries) {
        if (d.name.trimmed() != doorName)
            continue;
        bool okBus = false, okUnit = false, okDoor = false;
        // The bus, address and door number are stored as text; a value that is not a number, or
        // that DoorAlarmMarks::valid rejects, gives false instead of a lookup.
        const int bus = d.bus.toInt(&okBus), unit = d.addr.toInt(&okUnit), door = d.doorNo.toInt(&okDoor);
        return okBus && okUnit && okDoor && DoorAlarmMarks::valid(bus, unit, door)
            && m_monitor.doorAlarms().at(bus, unit, door);
    }
    return false;
}

// A new alarm shows its door's plan; anything else (a door marked, the
// acknowledgement) draws the shown plan again.
void LiveMonitor::updateFloorPlan()
{
    if (!m_floorPlan)
        return;
    const auto& alarms = m_monitor.alarmList();
    // A newest alarm that differs from the remembered one counts as new; the same newest alarm, or
    // an empty list, only redraws the plan.
    if (!alarms.empty() && (!m_lastAlarm || !(*m_lastAlarm == alarms.back()))) {
        m_lastAlarm = alarms.back();
        m_floorPlan->alarmAt(alarms.back().doorName.str().trimmed());
    } else {
        m_floorPlan->redraw();
    }
}

void LiveMonitor::refreshDoorList()
{
    // The flag is cleared even when the database is disconnected, so the drain does not retry
    // every tick.
    m_doorDirty = false;
    if (!m_tables.databaseConnected())
        return;
    QTableView* grid = m_window.grid(MonitorPage::Doors);
    const int current = grid->currentIndex().row();
    // Remembers the current door by name, because its row number may change after the reload; if
    // several rows share that name, the last one ends up selected.
    const QString currentName = current >= 0 && current < int(m_doorEntries.size()) ? m_doorEntries[std::size_t(current)].name
                                                                                     : QString();
    m_doorEntries = m_tables.doorList();
    fill(m_window.model(MonitorPage::Doors), m_monitor.doorRows(m_doorEntries));
    for (std::size_t i = 0; i < m_doorEntries.size(); ++i)
        if (!currentName.isEmpty() && m_doorEntries[i].name == currentName)
            grid->selectRow(int(i));
}

void LiveMonitor::refreshControllerList()
{
    m_controllerDirty = false;
    if (!m_tables.databaseConnected())
        return;
    m_controllerEntries = m_tables.controllerList();
    fill(m_window.model(MonitorPage::Controllers), m_monitor.controllerRows(m_controllerEntries));
}

void LiveMonitor::refreshCardUsers()
{
    if (!m_tables.databaseConnected())
        return;
    // The local system date in yyyy/MM/dd form is what cardUsers receives to sort the card users
    // into its lists.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    for (CardUserList list : {CardUserList::Installed, CardUserList::Expired, CardUserList::Inactive}) {
        const auto rows = TClientMonitor::cardUserRows(list, m_tables.cardUsers(list, today), m_tr);
        // The page is CardsInstalled plus the list's enum value, so CardUserList must follow the
        // same order as the card pages in MonitorPage.
        fill(m_window.model(MonitorPage(int(MonitorPage::CardsInstalled) + int(list))), rows);
        m_window.cardUserTotal(list)->setText(TClientMonitor::cardUserTotal(list, int(rows.size()), m_tr));
    }
}

void LiveMonitor::hotKey(const QString& caption)
{
    // Drops a hot key that arrives while an earlier one is still running, for example during the
    // F9 dialog's event loop.
    if (m_inHotKey)
        return;
    m_inHotKey = true;
    // Captions are matched as exact text; F9 does nothing until setLocateCardHolder has been
    // called.
    if (caption == u"[F8] Acknowledge Alarm")
        m_monitor.acknowledge();
    else if (caption == u"[F9] Locate Card Holder" && m_locate)
        m_locate();
    else if (caption == u"[F10] Reload Card to Memory")
        reloadCards();
    m_inHotKey = false;
}

void LiveMonitor::locateCardHolder(TCardLocator& locator)
{
    const std::vector<LocateChoice> choices = locator.choices();
    QDialog search(&m_window);
    search.setWindowTitle(tr(QStringLiteral("Locate Card Holder")));
    auto* form = new QFormLayout(&search);
    auto* by = new QComboBox(&search);
    by->setObjectName(QStringLiteral("By"));
    for (const LocateChoice& c : choices)
        by->addItem(tr(c.caption));
    auto* text = new QLineEdit(&search);
    text->setObjectName(QStringLiteral("Text"));
    text->setMaxLength(35);
    form->addRow(by, text);
    form->addRow(ui::okCancelButtons(&search));
    // Cancelling, or having no choices at all (index -1), ends here without a search.
    if (m_ui.exec(search) != QDialog::Accepted || by->currentIndex() < 0)
        return;
    // The combo items were added from choices in the same order, so the combo index selects the
    // matching choice.
    const auto found = locator.find(choices[std::size_t(by->currentIndex())], text->text());
    if (!found) {
        m_ui.notice(TCardLocator::NotFoundText);
        return;
    }
    QDialog result(&m_window);
    result.setWindowTitle(tr(QStringLiteral("Locate Card User")));
    auto* rows = new QFormLayout(&result);
    // Each label is used both as the value widget's object name and as its translated row caption.
    const std::pair<const char*, QString> fields[] = {{"Card Number", found->cardNo}, {"Name", found->name},
                                                      {"Controller", found->controller}, {"Door", found->door},
                                                      {"Time", found->time}};
    for (const auto& [label, value] : fields) {
        auto* v = new QLabel(value, &result);
        v->setObjectName(QLatin1String(label));
        rows->addRow(tr(QLatin1String(label)), v);
    }
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &result);
    connect(close, &QDialogButtonBox::rejected, &result, &QDialog::reject);
    rows->addRow(close);
    m_ui.exec(result);
}

void LiveMonitor::reloadCards()
{
    // Does nothing if a reload is already running or no reload callback is set.
    if (m_inReload || !m_reloadCards)
        return;
    m_inReload = true;
    m_reloadCards();
    m_inReload = false;
}

void LiveMonitor::bringToFront()
{
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.raise();
    m_window.activateWindow();
}

void LiveMonitor::alarmPanelChanged(PanelColour c)
{
    QLabel* panel = m_window.alarmPanel();
    switch (c) {
    case PanelColour::Red: panel->setStyleSheet(QStringLiteral("background: red; color: white;")); break;
    case PanelColour::Yellow: panel->setStyleSheet(QStringLiteral("background: yellow; color: black;")); break;
    default: panel->setStyleSheet(QString()); break;
    }
    // Keeps the panel colour as an int property so it can be read back from the widget.
    panel->setProperty("panelColour", int(c));
}

void LiveMonitor::photoOffered(const QString& cardNo, const QString& name)
{
    m_photo.offer(cardNo, name);
    m_photoWindow->sync();
}

void LiveMonitor::endProgram(const QString& message)
{
    stop();
    // Recognises the dropped-connection message in both its raw and its translated form, and gives
    // it DroppedTitle; any other message gets the window title.
    const QString title = message == m_monitor.DroppedText || message == tr(m_monitor.DroppedText) ? DroppedTitle
                                                                                                   : m_ui.title();
    m_end(title, message);
}

// Fills buttons in the order Security On, Security Off, Pulse Door Open, Door Setting;
// openDoorPopup relies on indices 0 to 2 matching its commands.
std::unique_ptr<QDialog> LiveMonitor::makeDoorPopup(const DoorListEntry& door, QPushButton* buttons[4])
{
    auto dialog = std::make_unique<QDialog>(&m_window);
    dialog->setWindowTitle(TDoorCommands::popupTitle(door.name, m_tr));
    auto* layout = new QVBoxLayout(dialog.get());
    const char* captions[] = {"Security On", "Security Off", "Pulse Door Open", "Door Setting"};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(QLatin1String(captions[i]), dialog.get());
        buttons[i]->setObjectName(QLatin1String(captions[i]));
        buttons[i]->setAutoDefault(false);
        layout->addWidget(buttons[i]);
    }
    return dialog;
}

void LiveMonitor::openDoorPopup(int row)
{
    // Refuses a second popup while one is open, and ignores rows outside the current door list.
    if (m_inPopup || row < 0 || row >= int(m_doorEntries.size()))
        return;
    m_inPopup = true;
    // Copies the entry because a refreshDoorList from a button click replaces m_doorEntries while
    // the dialog is still open.
    const DoorListEntry door = m_doorEntries[std::size_t(row)];
    QPushButton* buttons[4] = {};
    std::unique_ptr<QDialog> dialog = makeDoorPopup(door, buttons);
    const Command commands[] = {Command::SecurityOn, Command::SecurityOff, Command::PulseOpen};
    // Checks the buttons every 100 ms, so they enable or disable as command availability or menu
    // rights change while the popup is open.
    QTimer lockOuts;
    // Captures the local variables by reference; this holds because exec is modal and the dialog,
    // together with its connections, is destroyed before the function returns.
    const auto updateButtons = [&] {
        for (int i = 0; i < 3; ++i)
            buttons[i]->setEnabled(m_window.menuEnabled(menuPathOf(commands[i])) && m_doors.available(commands[i]));
        buttons[3]->setEnabled(m_window.menuEnabled(kDoorSettingPath));
    };
    for (int i = 0; i < 3; ++i) {
        connect(buttons[i], &QPushButton::clicked, dialog.get(), [&, i] {
            // Disables the button before running the command, then updateButtons enables it again
            // if the command is still available.
            buttons[i]->setEnabled(false);
            m_doors.run(commands[i], door);
            refreshDoorList();
            updateButtons();
        });
    }
    connect(buttons[3], &QPushButton::clicked, dialog.get(), [&] {
        // Reads the door list again and requires an exact name match, so a door deleted since the
        // popup opened gets an error instead of a settings window.
        const std::vector<DoorListEntry> doors = m_tables.doorList();
        const bool known = std::any_of(doors.begin(), doors.end(), [&](const DoorListEntry& d) { return d.name == door.name; });
        if (!known)
            m_ui.error(TDoorCommands::MissingDoorText);
        else if (!m_catalogue.openTargeted(kDoorSettingPath, door.name))
            m_ui.notice(TWindowCatalogue::notAvailableText(kDoorSettingPath));
    });
    updateButtons();
    connect(&lockOuts, &QTimer::timeout, dialog.get(), updateButtons);
    lockOuts.start(100);
    m_ui.exec(*dialog);
    lockOuts.stop();
    // Destroys the dialog, its buttons and its connections before the refresh, after lockOuts has
    // already stopped.
    dialog.reset();
    // The row of the same door is current again.
    refreshDoorList();
    for (std::size_t i = 0; i < m_doorEntries.size(); ++i)
        if (m_doorEntries[i].name == door.name)
            m_window.grid(MonitorPage::Doors)->selectRow(int(i));
    m_inPopup = false;
}

void LiveMonitor::menuDoorCommand(Command c)
{
    if (!m_tables.databaseConnected())
        return;
    const std::vector<DoorListEntry> doors = m_tables.doorList();
    QDialog dialog(&m_window);
    dialog.setWindowTitle(tr(QStringLiteral("Select Door")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("Doors"));
    for (const DoorListEntry& d : doors)
        list->addItem(d.name + QStringLiteral("  (") + d.desc + u')');
    if (!doors.empty())
        list->setCurrentRow(0);
    layout->addWidget(list);
    QCheckBox* all = nullptr;
    // Pulse Door Open always acts on a single door; for the other commands, ticking "Select All
    // Doors" disables the list.
    if (c != Command::PulseOpen) {
        all = new QCheckBox(tr(QStringLiteral("Select All Doors")), &dialog);
        all->setObjectName(QStringLiteral("Select All Doors"));
        layout->addWidget(all);
        connect(all, &QCheckBox::toggled, list, &QWidget::setDisabled);
    }
    layout->addWidget(ui::okCancelButtons(&dialog));
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return;
    // With the box ticked, the command runs on every listed door; otherwise it runs on the current
    // row, and nothing runs if no row is current.
    if (all && all->isChecked())
        m_doors.runAll(c, doors);
    else if (const int row = list->currentRow(); row >= 0 && row < int(doors.size()))
        m_doors.run(c, doors[std::size_t(row)]);
    refreshDoorList();
}

void LiveMonitor::controllerActivated(int row)
{
    // Needs the Reload Settings right and a row within the controller list; a row with an empty
    // name or "-" is ignored below.
    if (!m_window.menuEnabled(kDownloadSettingsPath) || row < 0 || row >= int(m_controllerEntries.size()))
        return;
    const QString name = m_controllerEntries[std::size_t(row)].name.trimmed();
    if (name.isEmpty() || name == u"-")
        return;
    if (!m_catalogue.openTargeted(kDownloadSettingsPath, name))
        m_ui.notice(TWindowCatalogue::notAvailableText(kDownloadSettingsPath));
}

}  // namespace gv::client
