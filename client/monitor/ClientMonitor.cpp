/*
 * TClientMonitor drains online transactions from the link and sorts each into bounded online,
 * alarm, feedback and exception lists. Along the way it marks door alarms and controller down
 * states and tells the view what changed. Three timer entry points drive it: drainTimerTick,
 * beeperTimerTick (alarm flashing, and the end on a lost link) and clockTick (clock text and the
 * database watchdog). Each is guarded against re-entry and skipped when not running. acknowledge
 * silences the speaker and sends SAK, pausing between acknowledgements, and the static helpers
 * supply headers, widths and formatted texts.
 */
#include "client/monitor/ClientMonitor.h"

#include "client/ClientSettings.h"
#include "common/IniFile.h"
#include "common/model/TextChecks.h"

#include <QLocale>

namespace gv::client {
namespace {

using model::AlarmClass;
using model::TOnlineTrans;

// Keeps the newest maxRows items by dropping from the front. A maxRows of zero or less leaves the
// list empty.
template <typename T>
void pushBounded(std::deque<T>& list, const T& item, int maxRows)
{
    list.push_back(item);
    while (int(list.size()) > maxRows)
        list.pop_front();
}

// printf's "%-ns": pads to n, never cuts.
QString pad(const QString& s, int n)
{
    return s.leftJustified(n, u' ', false);
}

// Codes starting with D, E or F are command outcomes and go to the feedback lists instead of the
// online list.
bool isCommandOutcome(const QString& code)
{
    return !code.isEmpty() && (code[0] == u'D' || code[0] == u'E' || code[0] == u'F');
}

// Class-2 codes that mark their door ("CN" is class 0 and never gets here).
bool marksDoor(const QString& code)
{
    return code == u"C6" || code == u"CK" || code == u"CM" || code == u"CG";
}

// Warnings are aqua and alarms red; every other class is lime.
RowColour classColour(const QString& code)
{
    switch (model::alarmClass(code)) {
    case AlarmClass::Warning: return RowColour::Aqua;
    case AlarmClass::Alarm: return RowColour::Red;
    default: return RowColour::Lime;
    }
}

// D codes are aqua and E codes red; anything else, F included, is lime.
RowColour commandColour(const QString& code)
{
    if (code.startsWith(u'D'))
        return RowColour::Aqua;
    if (code.startsWith(u'E'))
        return RowColour::Red;
    return RowColour::Lime;
}

// The text is trimmed first, so a padded field such as " 3" still parses.
std::optional<int> number(const QString& s)
{
    return model::digitsValue(s.trimmed());
}

// Any site type other than "N" or "M", empty included, shows as a local site.
QString siteKindText(const QString& siteType)
{
    if (siteType == u"N")
        return QStringLiteral("Network Site");
    if (siteType == u"M")
        return QStringLiteral("Modem Site");
    return QStringLiteral("Local Site");
}

}  // namespace

// The flat index (bus * UnitsPerBus + unit) * Doors + door gives each valid triple its own slot.
// Triples that fail valid are ignored.
void DoorAlarmMarks::set(int bus, int unit, int door, bool on)
{
    if (valid(bus, unit, door))
        m_marks[std::size_t((bus * model::UnitsPerBus + unit) * Doors + door)] = on;
}

// An invalid triple reads as not marked.
bool DoorAlarmMarks::at(int bus, int unit, int door) const
{
    return valid(bus, unit, door) && m_marks[std::size_t((bus * model::UnitsPerBus + unit) * Doors + door)];
}

void DoorAlarmMarks::clearAll()
{
    m_marks.fill(false);
}

TClientMonitor::TClientMonitor(IMonitorLink& link, IMonitorTables& tables, IToneOutput& tones, const IClock& clock)
    : m_link(link), m_tables(tables), m_tones(tones), m_clock(clock), m_beeper(tones, TBeeper::ClientBursts)
{
}

// The link is told too, so both stop or start together.
void TClientMonitor::setRunning(bool running)
{
    m_running = running;
    m_link.setRunning(running);
}

// Takes transactions until one has an empty date and returns how many were processed. The guard
// stops a nested call during processRecord. It is also reset before an exception is rethrown, so
// later ticks are not blocked for good.
int TClientMonitor::drainTimerTick()
{
    if (m_inDrain || !m_running || m_loading)
        return 0;
    m_inDrain = true;
    int n = 0;
    try {
        for (TOnlineTrans t = m_link.takeNextTransaction(); !t.date.isEmpty(); t = m_link.takeNextTransaction()) {
            processRecord(t);
            ++n;
        }
    } catch (...) {
        m_inDrain = false;
        throw;
    }
    m_inDrain = false;
    // The end of the batch only makes the newest online row current, which
    // the online list shows by itself.
    return n;
}

// Bus and unit must be digits both raw and trimmed, and the reader must be two characters read as
// a hex byte and mapped to a door. Any failure, or a triple outside DoorAlarmMarks' range, gives
// no door.
std::optional<std::array<int, 3>> TClientMonitor::doorOf(const TOnlineTrans& t)
{
    const auto bus = number(t.busNo), unit = number(t.unitNo);
    if (!bus || !unit || t.readerNo.size() != 2 || !model::isDigits(t.busNo) || !model::isDigits(t.unitNo))
        return std::nullopt;
    const auto door = model::readerToDoor(model::hexByte(t.readerNo.str()));
    if (!door || !DoorAlarmMarks::valid(*bus, *unit, *door))
        return std::nullopt;
    return std::array<int, 3>{*bus, *unit, *door};
}

void TClientMonitor::markDoor(const TOnlineTrans& t, bool on)
{
    if (const auto d = doorOf(t))
        m_doorAlarms.set((*d)[0], (*d)[1], (*d)[2], on);
}

void TClientMonitor::processRecord(const TOnlineTrans& t)
{
    // The steps run in a fixed order. An ST record first clears the door marks. The class then
    // decides the alarm and warning side effects. The record then goes to the command or online
    // lists. Finally ST resets the alarm state, or an alarm is listed and refreshes the status.
    const QString code = t.code.str();
    const AlarmClass cls = model::alarmClass(code);
    const bool st = code == u"ST";

    // The marks are cleared before this record is listed, so the views redraw without old alarms.
    if (st) {
        m_doorAlarms.clearAll();
        m_view->floorPlanChanged();
        m_view->doorListChanged();
    }

    if (cls == AlarmClass::Alarm) {
        m_view->bringToFront();
        m_alarmPending = true;
        // SK marks its controller down with 100, but only when bus and unit fall inside the
        // controller table.
        if (code == u"SK") {
            const auto bus = number(t.busNo), unit = number(t.unitNo);
            if (bus && unit && *bus < model::BusCount && *unit < model::UnitsPerBus)
                m_link.controllers().setDown(*bus, *unit, 100);
        } else if (marksDoor(code)) {
            markDoor(t, true);
            m_view->floorPlanChanged();
        }
    } else if (cls == AlarmClass::Warning) {
        if (code == u"C5") {
            markDoor(t, false);
            m_view->doorListChanged();
        } else if (code == u"SL") {
            const auto bus = number(t.busNo), unit = number(t.unitNo);
            if (bus && unit && *bus < model::BusCount && *unit < model::UnitsPerBus)
                m_link.controllers().setDown(*bus, *unit, 0);
            if (m_tables.databaseConnected())
                m_link.controllers().load(controllerRowsFromTables());
            m_view->controllerListChanged();
        } else if (code != u"CA" && !m_alarmPending) {
            m_tones.systemBeep();
        }
    }

    // Command outcomes skip the online list and the last-transaction line. E outcomes are also
    // kept in the exception list.
    if (isCommandOutcome(code)) {
        pushBounded(m_feedback, t, FeedbackRows);
        if (code.startsWith(u'E'))
            pushBounded(m_exceptions, t, ExceptionRows);
        m_view->commandListsChanged();
    } else {
        pushBounded(m_online, t, OnlineRows);
        m_view->onlineListChanged();
        updateLastTransaction(t, cls);
    }

    // ST ends any pending alarm: the speaker goes off and the panel returns to normal.
    if (st) {
        m_alarmPending = false;
        m_alarmTitleRed = false;
        m_tones.speakerOff();
        m_view->alarmPanelChanged(PanelColour::Normal);
        m_view->alarmListChanged();
    } else if (cls == AlarmClass::Alarm) {
        pushBounded(m_alarms, t, AlarmRows);
        m_alarmTitleRed = true;
        m_view->alarmListChanged();
        afterAlarm();
    }

    if (offersPhoto(t))
        m_view->photoOffered(t.cardNo.str().trimmed(), t.name.str().trimmed());
}

// The rows are empty while the database is disconnected.
std::vector<link::ControllerRow> TClientMonitor::controllerRowsFromTables()
{
    std::vector<link::ControllerRow> rows;
    if (!m_tables.databaseConnected())
        return rows;
    for (const ControllerListEntry& c : m_tables.controllerList())
        rows.push_back({c.busNo, c.addr, c.name});
    return rows;
}

void TClientMonitor::refillStatusTables()
{
    if (!m_tables.databaseConnected())
        return;
    m_link.controllers().load(controllerRowsFromTables());
    std::vector<link::DoorRow> doors;
    for (const DoorListEntry& d : m_tables.doorList())
        doors.push_back({d.bus, d.addr, d.doorNo, d.name});
    m_link.doors().load(doors);
}

// The controller and door tables are reloaded before the SRC and SRD status requests are sent, and
// each request is followed by its view update.
void TClientMonitor::afterAlarm()
{
    refillStatusTables();
    m_link.sendCommand(QStringLiteral("SRC"));
    m_view->controllerListChanged();
    m_link.sendCommand(QStringLiteral("SRD"));
    m_view->doorListChanged();
}

void TClientMonitor::updateLastTransaction(const TOnlineTrans& t, AlarmClass cls)
{
    // Each field is padded to a fixed width but never cut, so an overlong value pushes the later
    // fields right.
    m_lastText = tr(QStringLiteral("Last Trans")) + QStringLiteral(" : ") + pad(t.workstation, 20) + u' ' +
                 pad(t.ipAddress, 15) + u' ' + pad(t.date, 10) + u' ' + pad(t.time, 5) + u' ' +
                 pad(t.controllerName, 12) + u' ' + pad(t.doorName, 12) + u' ' + pad(t.cardNo, 6) + u' ' +
                 pad(t.name, 35) + u' ' + describe(t);
    m_lastColour = cls == AlarmClass::Alarm ? RowColour::Red : RowColour::Navy;
    m_view->lastTransactionChanged();
}

// A drop by the server is checked before a lost connection, and either one ends the program once,
// because m_ended stops all later ticks. The pending state is read before the beeper tick, so the
// panel colour changes only when an alarm was pending at the start.
void TClientMonitor::beeperTimerTick()
{
    if (m_inBeeper || !m_running || m_ended)
        return;
    m_inBeeper = true;
    if (m_link.isDroppedByServer()) {
        m_ended = true;
        m_view->endProgram(tr(DroppedText));
    } else if (m_link.isConnectionLost()) {
        m_ended = true;
        m_view->endProgram(tr(ConnectionLostText));
    } else {
        const bool flashing = m_alarmPending;
        m_lastTick = m_beeper.tick(m_alarmPending);
        if (flashing)
            m_view->alarmPanelChanged(m_lastTick.panel);
    }
    m_inBeeper = false;
}

// Returns whether an alarm was pending. Within AcknowledgePauseMs of the last acknowledged alarm
// the press does nothing, not even turning the speaker off. Only a pending alarm starts the pause.
// m_alarmPending is not cleared here; only an ST record clears it.
bool TClientMonitor::acknowledge()
{
    if (m_inAcknowledge)
        return false;
    const std::int64_t now = m_clock.tickMs();
    if (m_lastAcknowledge && now - *m_lastAcknowledge < AcknowledgePauseMs)
        return false;
    m_inAcknowledge = true;
    m_tones.speakerOff();
    const bool pending = m_alarmPending;
    if (pending) {
        m_view->alarmPanelChanged(PanelColour::Normal);
        m_link.sendCommand(QStringLiteral("SAK"));
        m_lastAcknowledge = now;
    }
    m_inAcknowledge = false;
    return pending;
}

void TClientMonitor::clockTick()
{
    if (m_inClock || !m_running || m_ended)
        return;
    m_inClock = true;
    // The clock text is refreshed on every tick that passes the guard.
    m_clockText = clockTextOf(m_clock.now());
    // Each connected tick resets the watchdog. WatchdogStart + 1 disconnected ticks in a row end
    // the program.
    if (m_tables.databaseConnected()) {
        m_watchdog = WatchdogStart;
    } else if (--m_watchdog < 0) {
        m_ended = true;
        m_view->endProgram(tr(DatabaseLostText));
    }
    m_inClock = false;
}

QString TClientMonitor::describe(const TOnlineTrans& t) const
{
    return tr(t.description.str().trimmed());
}

QStringList TClientMonitor::eventCells(const TOnlineTrans& t, bool exceptionList) const
{
    QString card = t.cardNo;
    // In the exception list a card field that is not all digits is blanked.
    if (exceptionList && !model::isDigits(card.trimmed()))
        card.clear();
    // The last cell shows the code in brackets before its description, giving twelve cells to
    // match eventHeaders.
    return {t.date,     t.time,   t.workstation, t.ipAddress, t.controllerName, t.doorName, t.busNo,
            t.unitNo,   t.readerNo, card,        t.name,
            QStringLiteral("(") + t.code.str() + QStringLiteral(") ") + describe(t)};
}

std::vector<MonitorRow> TClientMonitor::onlineRows() const
{
    std::vector<MonitorRow> rows;
    rows.reserve(m_online.size());
    for (const TOnlineTrans& t : m_online)
        rows.push_back({eventCells(t, false), classColour(t.code)});
    return rows;
}

std::vector<MonitorRow> TClientMonitor::alarmRows() const
{
    std::vector<MonitorRow> rows;
    for (const TOnlineTrans& t : m_alarms)
        rows.push_back({eventCells(t, false), classColour(t.code)});
    return rows;
}

std::vector<MonitorRow> TClientMonitor::feedbackRows() const
{
    std::vector<MonitorRow> rows;
    for (const TOnlineTrans& t : m_feedback)
        rows.push_back({eventCells(t, false), commandColour(t.code)});
    return rows;
}

std::vector<MonitorRow> TClientMonitor::exceptionRows() const
{
    std::vector<MonitorRow> rows;
    for (const TOnlineTrans& t : m_exceptions)
        rows.push_back({eventCells(t, true), commandColour(t.code)});
    return rows;
}

std::vector<MonitorRow> TClientMonitor::doorRows(const std::vector<DoorListEntry>& doors) const
{
    std::vector<MonitorRow> rows;
    rows.reserve(doors.size());
    int n = 0;
    for (const DoorListEntry& d : doors) {
        const auto bus = number(d.bus), unit = number(d.addr), door = number(d.doorNo);
        // A door whose numbers do not parse is shown as not in alarm.
        const bool alarm = bus && unit && door && m_doorAlarms.at(*bus, *unit, *door);
        const bool secure = d.security == u"Y";
        // The row is red when the door is in alarm or its security is off.
        rows.push_back({{QString::number(++n), d.name, d.desc, d.bus, d.addr, d.doorNo,
                         tr(alarm ? QStringLiteral("Yes") : QStringLiteral("No")),
                         tr(secure ? QStringLiteral("On") : QStringLiteral("Off"))},
                        alarm || !secure ? RowColour::Red : RowColour::Lime});
    }
    return rows;
}

std::vector<MonitorRow> TClientMonitor::controllerRows(const std::vector<ControllerListEntry>& controllers) const
{
    std::vector<MonitorRow> rows;
    rows.reserve(controllers.size());
    int n = 0;
    for (const ControllerListEntry& c : controllers) {
        const auto bus = number(c.busNo), unit = number(c.addr);
        // A controller is down when its down value in the link's controller table is non-zero, as
        // SK sets it.
        const bool down = bus && unit && m_link.controllers().entry(*bus, *unit).down != 0;
        rows.push_back({{QString::number(++n), c.name, c.busNo, c.addr,
                         tr(down ? QStringLiteral("Down") : QStringLiteral("Up")), tr(siteKindText(c.siteType)),
                         c.siteName},
                        down ? RowColour::Red : RowColour::Lime});
    }
    return rows;
}

std::vector<MonitorRow> TClientMonitor::cardUserRows(CardUserList list, const std::vector<CardUserEntry>& users,
                                                     const MonitorTranslator& tr)
{
    std::vector<MonitorRow> rows;
    rows.reserve(users.size());
    int n = 0;
    for (const CardUserEntry& u : users) {
        const QString enable = u.active == u"Y" ? QStringLiteral("Yes") : QStringLiteral("No");
        QStringList cells = {QString::number(++n), u.cardNo, u.staffCode, u.name, u.department};
        // The installed list shows the job title, and the expired and inactive lists show start
        // and end dates instead. cardUserHeaders follows the same rule.
        if (list == CardUserList::Installed)
            cells << u.jobTitle;
        else
            cells << u.startDate << u.endDate;
        // The Yes/No text is translated only when a translator is given.
        cells << u.access << (tr ? tr(enable) : enable);
        rows.push_back({cells, RowColour::Lime});
    }
    return rows;
}

QStringList TClientMonitor::cardUserHeaders(CardUserList list)
{
    QStringList h = {QStringLiteral("Card#"), QStringLiteral("Card Number"), QStringLiteral("Staff Code"),
                     QStringLiteral("Name"), QStringLiteral("Department")};
    if (list == CardUserList::Installed)
        h << QStringLiteral("Job Title");
    else
        h << QStringLiteral("Start Date") << QStringLiteral("End Date");
    h << QStringLiteral("Door Access") << QStringLiteral("Enable");
    return h;
}

// The label is chosen by list kind and the count is appended after a space.
QString TClientMonitor::cardUserTotal(CardUserList list, int count, const MonitorTranslator& tr)
{
    QString label;
    switch (list) {
    case CardUserList::Installed: label = QStringLiteral("Total Card Installed :"); break;
    case CardUserList::Expired: label = QStringLiteral("Total Card Expired :"); break;
    case CardUserList::Inactive: label = QStringLiteral("Total Inactive Card :"); break;
    }
    return (tr ? tr(label) : label) + u' ' + QString::number(count);
}

// An out-of-range mode changes nothing and returns no lines. A valid mode is applied and saved as
// Beeper/Data, and mode 3 also returns the two no-sound lines.
QStringList TClientMonitor::chooseBeeperMode(int mode, const QString& programFolder)
{
    if (mode < 0 || mode >= TBeeper::ModeCount)
        return {};
    m_beeper.setMode(mode);
    TIniFile(ClientSettings::path(programFolder)).writeInteger("Beeper", "Data", mode);
    if (mode == 3)
        return {NoSoundLine1, NoSoundLine2};
    return {};
}

QStringList TClientMonitor::eventHeaders()
{
    return {QStringLiteral("Date"),      QStringLiteral("Time"),     QStringLiteral("Computer"),
            QStringLiteral("IP Addr"),   QStringLiteral("Controller"), QStringLiteral("Door Name"),
            QStringLiteral("Bus"),       QStringLiteral("Add"),      QStringLiteral("Rdr"),
            QStringLiteral("Card No"),   QStringLiteral("Card Name"), QStringLiteral("Transactions")};
}

QStringList TClientMonitor::doorHeaders()
{
    return {QStringLiteral("Door#"),   QStringLiteral("Door Name"), QStringLiteral("Description"),
            QStringLiteral("Bus No"),  QStringLiteral("Unit No"),   QStringLiteral("Door No"),
            QStringLiteral("Alarm"),   QStringLiteral("Security")};
}

QStringList TClientMonitor::controllerHeaders()
{
    return {QStringLiteral("Controller#"), QStringLiteral("Controller Name"), QStringLiteral("Bus No"),
            QStringLiteral("Unit No"),     QStringLiteral("Status"),          QStringLiteral("Site Type"),
            QStringLiteral("Site Name")};
}

const std::vector<int>& TClientMonitor::eventWidths()
{
    // One width for each of the twelve event columns.
    static const std::vector<int> w = {60, 45, 70, 100, 60, 60, 23, 23, 23, 45, 100, 180};
    return w;
}

const std::vector<int>& TClientMonitor::doorWidths()
{
    // One width for each of the eight door columns.
    static const std::vector<int> w = {80, 100, 200, 80, 80, 80, 80, 80};
    return w;
}

const std::vector<int>& TClientMonitor::controllerWidths()
{
    // One width for each of the seven controller columns.
    static const std::vector<int> w = {80, 120, 80, 80, 120, 100, 160};
    return w;
}

// Megabytes are used up to 1024 MB, gigabytes above that. For example, 2147483648 bytes is 2048
// MB, so the result is "2.00" padded left-justified to 8 characters, followed by "GigaBytes ".
QString TClientMonitor::freeSpaceText(qint64 bytes, const MonitorTranslator& tr)
{
    const auto t = [&](const QString& s) { return tr ? tr(s) : s; };
    const double mb = double(bytes) / 1048576.0;
    const bool giga = mb > 1024.0;
    const double value = giga ? double(bytes) / 1073741824.0 : mb;
    return t(QStringLiteral("Free Space")) + QStringLiteral(" : ") + QString::asprintf("%-8.2f", value) +
           (giga ? QStringLiteral("GigaBytes ") : QStringLiteral("MegaBytes "));
}

QString TClientMonitor::clockTextOf(const QDateTime& t)
{
    // The C locale keeps the day name and AM/PM in English whatever the system locale.
    return QLocale::c().toString(t, QStringLiteral("ddd dd/MM/yyyy hh:mm:ss AP"));
}

// A photo is offered only for a six-character card number other than FFFFFF, and only for codes
// outside the list below.
bool TClientMonitor::offersPhoto(const TOnlineTrans& t)
{
    static const QStringList kNoPhoto = {QStringLiteral("S3"), QStringLiteral("DK"), QStringLiteral("FK"),
                                         QStringLiteral("DH"), QStringLiteral("FH"), QStringLiteral("DI"),
                                         QStringLiteral("FI"), QStringLiteral("DJ"), QStringLiteral("FJ")};
    const QString card = t.cardNo.str().trimmed();
    return card != u"FFFFFF" && card.size() == 6 && !kNoPhoto.contains(t.code.str());
}

}  // namespace gv::client
