/*
 * Turns each online line from the builder into monitor state. The line is decoded once, published
 * to every client, then routed by its code. Codes starting with D, E or F go only to the bounded
 * feedback and exception lists. Other lines update alarm state, door flags, the warning beep, the
 * online list, the last-transaction text and the feed queue, and alarms also reload controllers
 * and doors. An "ST" line clears every door flag and the alarm state; acknowledge only logs that
 * "ST". Redraws go through m_view, which setView keeps non-null.
 */
#include "server/monitor/Monitor.h"

#include "common/model/Addressing.h"
#include "common/model/TextChecks.h"
#include "common/model/TransCodes.h"
#include "common/model/TransLines.h"
#include "common/model/CodePageText.h"
#include "server/feed/FeedQueue.h"

namespace gv::server {
namespace {

// The code table's description; for a code the table lacks (a command's
// feedback, "D3", "F3"), the one the line carries.
QString descriptionOf(const model::TOnlineTrans& t)
{
    // A code the table knows uses its own description. Otherwise the line's trimmed text is used,
    // falling back to describeCode when that is blank.
    if (model::TransCodeTable::server().find(t.code.str()))
        return model::describeCode(t.code.str());
    const QString own = t.description.str().trimmed();
    return own.isEmpty() ? model::describeCode(t.code.str()) : own;
}

using model::AlarmClass;
using model::TOnlineTrans;

// printf's "%-ns": pads to n, never cuts.
QString pad(const QString& s, int n)
{
    // Passing false means no truncation: "ab" padded to 4 becomes "ab  ", while a longer text is
    // kept whole.
    return s.leftJustified(n, u' ', false);
}

template <typename T>
void pushBounded(std::deque<T>& list, const T& item, int maxRows)
{
    // Pushing then trimming from the front keeps the newest maxRows. With OnlineRows 200, the
    // 201st line drops the oldest.
    list.push_back(item);
    while (int(list.size()) > maxRows)
        list.pop_front();
}

bool isCommandOutcome(const QString& code)
{
    // The empty check must come first, because the code's first character is read.
    return !code.isEmpty() && (code[0] == u'D' || code[0] == u'E' || code[0] == u'F');
}

// Codes whose door is marked in alarm.
bool marksDoor(const QString& code)
{
    return code == u"Sm" || code == u"C6" || code == u"CG" || code == u"CK";
}

}  // namespace

TMonitor::TMonitor(IClientManager& clients, model::DoorTable& doors, IConfigReloader& reloader, TFeedQueue& feed,
                   IToneOutput& tones, ITransactionLog& log)
    : m_clients(clients), m_doors(doors), m_reloader(reloader), m_feed(feed), m_tones(tones), m_log(log)
{
}

int TMonitor::onlineTimerTick(const LineSource& takeLine)
{
    // A nested call returns 0 at once, so lines are not taken by two loops at the same time.
    if (m_inTimer)
        return 0;
    m_inTimer = true;
    int n = 0;
    try {
        // Takes lines until the source returns an empty optional.
        while (auto line = takeLine()) {
            handleLine(*line);
            ++n;
        }
    } catch (...) {
        // The flag is reset before rethrowing, so later ticks are not locked out by a handler's
        // exception.
        m_inTimer = false;
        throw;
    }
    m_inTimer = false;
    return n;
}

void TMonitor::setDoorAlarm(const TOnlineTrans& t, bool on)
{
    const auto bus = model::digitsValue(t.busNo);
    const auto unit = model::digitsValue(t.unitNo);
    // A field that does not parse is ignored silently. The reader number must be exactly two
    // characters, since it is read as a hex byte.
    if (!bus || !unit || t.readerNo.size() != 2)
        return;
    const auto door = model::readerToDoor(model::hexByte(t.readerNo.str()));
    if (!door || !model::DoorTable::valid(*bus, *unit, *door))
        return;
    // Clients read the door flags ("SSD") under the builder's lock.
    model::TDoorInfo& slot = m_doors.at(*bus, *unit, *door);
    // The slot is looked up outside the lock; only the flag write is done under it.
    m_log.withBuilderLocked([&slot, on] { slot.alarm = on; });
}

void TMonitor::handleLine(const QString& line)
{
    const TOnlineTrans t = model::decodeOnlineLine(line);
    const QString code = t.code.str();
    const AlarmClass cls = model::alarmClass(code);
    const bool st = code == u"ST";

    // 1. Every client sees every line.
    m_clients.publishToAllClients(model::encodeClientText(t));

    // 2. An acknowledgement clears every door alarm.
    if (st) {
        // All door flags are cleared in one hold of the builder lock.
        m_log.withBuilderLocked([this] {
            for (int b = 0; b < model::BusCount; ++b)
                for (int u = 0; u < model::UnitsPerBus; ++u)
                    for (int d = 0; d < model::DoorSlotsPerUnit; ++d)
                        m_doors.at(b, u, d).alarm = false;
        });
        m_view->doorGridChanged();
    }

    // 4. Command outcomes go only to their lists.
    if (isCommandOutcome(code)) {
        pushBounded(m_feedback, t, FeedbackRows);
        // E codes also go to the exception list, D and F codes only to feedback. The return skips
        // the online list, feed and alarm handling.
        if (code[0] == u'E')
            pushBounded(m_exceptions, t, ExceptionRows);
        m_view->commandListsChanged();
        return;
    }

    // 3. Classification.
    if (cls == AlarmClass::Alarm) {
        m_view->maximiseRequested();
        // Once set, this stops the warning beep below until an "ST" line clears it.
        m_alarmState = true;
        if (marksDoor(code)) {
            setDoorAlarm(t, true);
            m_view->doorGridChanged();
        }
    } else if (cls == AlarmClass::Warning && code == u"C5") {
        // A "C5" warning clears that door's flag.
        setDoorAlarm(t, false);
        m_view->doorGridChanged();
    } else if (code == u"SL") {
        m_reloader.reloadControllers();
        m_view->controllerGridChanged();
    } else if (cls == AlarmClass::Warning && code != u"CA" && !m_alarmState) {
        m_tones.systemBeep();
    }

    // 5. The online list, the last-transaction line and the feed.
    pushBounded(m_online, t, OnlineRows);
    m_view->onlineListChanged();
    updateLastTransaction(t, cls == AlarmClass::Alarm);
    // Every line that is not a command outcome reaches the feed queue.
    m_feed.push(model::toCodePage(model::encodeFeedLine(model::feedRecordOf(t))));

    // 6. Alarm list, or the end of the alarm.
    if (cls == AlarmClass::Alarm) {
        pushBounded(m_alarms, t, AlarmRows);
        m_alarmTitleRed = true;
        m_view->alarmListChanged();
        // Controllers and doors are reloaded after the alarm is listed, then both grids are
        // redrawn.
        m_reloader.reloadControllers();
        m_reloader.reloadDoors();
        m_view->controllerGridChanged();
        m_view->doorGridChanged();
    } else if (st) {
        // "ST" ends the alarm: state off, title no longer red, and the speaker silenced.
        m_alarmState = false;
        m_alarmTitleRed = false;
        m_tones.speakerOff();
        m_view->alarmPanelRestored();
    }
}

void TMonitor::updateLastTransaction(const TOnlineTrans& t, bool alarm)
{
    // Fixed column widths keep the parts aligned, but a longer field pushes the later ones right,
    // since pad never cuts.
    m_lastText = tr(QStringLiteral("Last Trans")) + QStringLiteral(" : ") + pad(t.date, 10) + u' ' + pad(t.time, 5) +
                 u' ' + pad(t.workstation, 20) + u' ' + pad(t.ipAddress, 15) + u' ' + pad(t.controllerName, 12) +
                 u' ' + pad(t.doorName, 12) + u' ' + pad(t.cardNo, 6) + u' ' + pad(t.name, 35) + u' ' +
                 tr(descriptionOf(t));
    m_lastColour = alarm ? TextColour::Red : TextColour::Navy;
    m_view->lastTransactionChanged();
}

bool TMonitor::acknowledge(const QString& operatorId)
{
    // A nested acknowledge returns false without touching the speaker.
    if (m_inAcknowledge)
        return false;
    m_inAcknowledge = true;
    m_tones.speakerOff();
    // The return value tells whether an alarm was pending. The state itself is left set until the
    // logged "ST" comes back through handleLine.
    const bool pending = m_alarmState;
    if (pending) {
        try {
            m_log.addEvent(QStringLiteral("ST"), operatorId);
        } catch (...) {
            m_inAcknowledge = false;
            throw;
        }
    }
    m_inAcknowledge = false;
    return pending;
}

QStringList TMonitor::gridHeaders()
{
    return {QStringLiteral("Date"),       QStringLiteral("Time"),      QStringLiteral("Computer"),
            QStringLiteral("IP Addr"),    QStringLiteral("Controller"), QStringLiteral("Door Name"),
            QStringLiteral("Bus"),        QStringLiteral("Add"),       QStringLiteral("Rdr"),
            QStringLiteral("Card No"),    QStringLiteral("Card Name"), QStringLiteral("Transactions")};
}

QStringList TMonitor::gridRow(const TOnlineTrans& t) const
{
    // The last column joins the code and the translated description, for example "(C6) " followed
    // by the description.
    return {t.date,     t.time,     t.workstation, t.ipAddress, t.controllerName, t.doorName,
            t.busNo,    t.unitNo,   t.readerNo,    t.cardNo,    t.name,
            QStringLiteral("(") + t.code.str() + QStringLiteral(") ") + tr(descriptionOf(t))};
}

}  // namespace gv::server
