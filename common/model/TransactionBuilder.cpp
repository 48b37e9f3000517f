/*
 * Builds one transaction from an event's raw fields. It takes the date and time from the clock
 * when no date is given, names the controller and door from the tables by bus, unit and reader,
 * and looks up the card holder, updating last-seen on "C0" and "Ci". It then fills a stored record
 * and an online line with the same fields. The record goes to the store queue and the line to the
 * online sink, in that order. An alarm-class code sets the pending flag and "ST" clears it; an
 * "ST" while nothing is pending builds nothing.
 */
#include "common/model/TransactionBuilder.h"

#include "common/Clock.h"
#include "common/model/Addressing.h"
#include "common/model/TextChecks.h"
#include "common/model/TransCodes.h"
#include "common/model/TransLines.h"
#include "common/model/TransStoreQueue.h"

namespace gv::model {

namespace {

// Second characters of the "C" codes whose reader names a door.
constexpr QStringView kDoorCodes = u"0123456DEFGHJKLOZadefghikl";
// Second characters of the "C" codes that carry a card holder.
constexpr QStringView kHolderCodes = u"0123BDHIJZabcfghi";
// Second characters of the "S" codes whose card text names an operator or peer.
constexpr QStringView kOperatorCodes = u"GHXYT456789abcghi";
// Command letters whose detail names a door.
constexpr QStringView kDoorCommandLetters = u"013B";

// True when the code's second character is in the set; a code shorter than two characters never
// matches.
bool second(QStringView code, QStringView set)
{
    return code.size() >= 2 && set.contains(code.at(1));
}

// Turns "2004/03/09" into "20040309" and "08:15:30" into "081530"; the last-seen update then keeps
// "0815" through left(4).
QString onlyDigitsOf(const QString& s)
{
    QString out = s;
    out.remove(u'/');
    out.remove(u':');
    return out;
}

}  // namespace

TransactionBuilder::TransactionBuilder(const ControllerTable& controllers, const DoorTable& doors,
                                       ICardHolderDirectory& cards, TransStoreQueue& store,
                                       IOnlineLineSink& online, const IClock& clock)
    : m_controllers(controllers), m_doors(doors), m_cards(cards), m_store(store), m_online(online), m_clock(clock)
{
}

// Gives "Door!!" when readerToDoor finds no door for the reader and "Door!?" when the slot is past
// DoorSlotsPerUnit. It gives the caller's marker when the door exists but is not defined, so each
// failure shows a different text.
QString TransactionBuilder::doorName(int bus, int unit, int reader, const QString& undefinedMarker) const
{
    const auto door = readerToDoor(reader);
    if (!door)
        return QStringLiteral("Door!!");
    if (*door >= DoorSlotsPerUnit)
        return QStringLiteral("Door!?");
    const TDoorInfo& d = m_doors.at(bus, unit, *door);
    return d.defined ? d.name.str() : undefinedMarker;
}

std::optional<BuiltTransaction> TransactionBuilder::add(const TransInput& in)
{
    // The whole build, including the queue put and the sink write, runs under m_lock. Records and
    // lines therefore leave in call order, and withBuilderLocked callers keep builds out
    // meanwhile.
    std::lock_guard lock(m_lock);
    const QString code = in.code.left(2);
    if (code == u"ST" && !m_alarmPending.load())
        return std::nullopt;

    QString date = in.date;
    QString time = in.time;
    // Only the date is tested: an input with a date but no time keeps its empty time.
    if (date.isEmpty()) {
        const QDateTime now = m_clock.now();
        date = now.toString(QStringLiteral("yyyy/MM/dd"));
        time = now.toString(QStringLiteral("hh:mm:ss"));
    }

    QString description = describeCode(code);
    QString controllerName, door, name, department, title, shift;
    QString card = in.card;
    const QChar kind = code.isEmpty() ? QChar() : code.at(0);

    // A bus or unit counts only as exactly two digits, so "3" or " 0" gives nullopt and leaves
    // controller and door names empty.
    const auto bus = isDigits(in.bus) && in.bus.size() == 2 ? digitsValue(in.bus) : std::nullopt;
    const auto unit = isDigits(in.unit) && in.unit.size() == 2 ? digitsValue(in.unit) : std::nullopt;
    if (bus && unit && *bus < ControllerBusCount && *unit < UnitsPerBus) {
        controllerName = m_controllers.at(*bus, *unit).name;
        if (kind == u'C') {
            const int r = hexByte(in.reader);
            if (code == u"CX") {
                door = r == 1 ? QStringLiteral("On") : r == 2 ? QStringLiteral("Off") : QString();
            } else if (second(code, kDoorCodes)) {
                // A "Cf" whose reader is past MaxReader gets an empty door rather than a marker.
                if (r > MaxReader && code == u"Cf")
                    door.clear();
                else
                    door = doorName(*bus, *unit, r, QStringLiteral("Door??"));
            }
        } else if ((kind == u'D' || kind == u'E' || kind == u'F') && second(code, kDoorCommandLetters)) {
            // For command codes the card field carries the door number. It is left-padded to two
            // characters with blanks turned to zeros, so "5" becomes "05" and gives 5. For '3' and
            // 'B' it is decremented before being passed to doorName as a reader.
            QString slot = card.size() < 2 ? QString(2 - card.size(), u' ') + card : card;
            slot.replace(u' ', u'0');
            if (slot.size() == 2 && isDigits(slot)) {
                int v = slot.toInt();
                if (code.at(1) == u'3' || code.at(1) == u'B')
                    --v;
                door = doorName(*bus, *unit, v, QStringLiteral("Door*?"));
            }
        }
    }

    // The all-F card skips the lookup. Blanks in the key become zeros to match the directory's
    // keys.
    if (kind == u'C' && second(code, kHolderCodes) && card != u"FFFFFF") {
        QString key = card;
        key.replace(u' ', u'0');
        if (const auto holder = m_cards.lookup(key)) {
            name = fitToWidth(holder->name, 30);
            title = holder->title.left(12);
            department = holder->department.left(12);
            // Only "C0" and "Ci" take the shift and write last-seen, using the controller and door
            // names built above.
            if (code == u"C0" || code == u"Ci") {
                shift = holder->shift.left(12);
                m_cards.touchLastSeen(key, controllerName, door, onlyDigitsOf(date), onlyDigitsOf(time).left(4));
            }
        } else {
            name = tr(QStringLiteral("Unlisted User"));
        }
    } else if (kind == u'S' && second(code, kOperatorCodes)) {
        name = fitToWidth(card, 30);
        card.clear();
    } else if (code == u"S3") {
        name = card.left(12);
        description = tr(description).trimmed() + QStringLiteral(" (") + card.mid(12) + QStringLiteral(")");
        card.clear();
    } else if ((kind == u'D' || kind == u'E' || kind == u'F') && code.size() == 2) {
        const QString command = tr(m_commandName ? m_commandName(code.at(1)) : QString());
        if (kind == u'E')
            description = tr(QStringLiteral("Fail to send")) + u' ' + command;
        else
            description = tr(QStringLiteral("Send")) + u' ' + command + (kind == u'F' ? QStringLiteral(" OK") : QString());
        name = fitToWidth(in.detail, 30);
    }

    BuiltTransaction out;
    TTransRecord& r = out.record;
    r.date = date;
    r.time = time;
    r.code = code;
    r.description = description;
    r.busNo = in.bus;
    r.unitNo = in.unit;
    r.readerNo = in.reader;
    r.controllerName = controllerName;
    r.doorName = door;
    r.cardNo = card;
    r.name = name;
    r.department = department;
    r.jobTitle = title;
    r.workstation = in.workstation;
    r.ipAddress = in.ipAddress;
    r.shift = shift;

    // The online line repeats the record's fields, except department, job title and shift.
    TOnlineTrans line;
    line.date = r.date;
    line.time = r.time;
    line.code = r.code;
    line.description = r.description;
    line.busNo = r.busNo;
    line.unitNo = r.unitNo;
    line.readerNo = r.readerNo;
    line.cardNo = r.cardNo;
    line.controllerName = r.controllerName;
    line.doorName = r.doorName;
    line.name = r.name;
    line.workstation = in.workstation;
    line.ipAddress = r.ipAddress;
    out.onlineLine = encodeOnlineLine(line);

    // put may wait for room when the queue holds records in memory only and is full. It is false
    // only after close(), which is reported through stored, and the online line is written either
    // way.
    out.stored = m_store.put(r);
    m_online.writeLine(out.onlineLine);

    // The flag changes after the put, so the "ST" that clears a pending alarm is itself stored and
    // shown.
    if (alarmClass(code) == AlarmClass::Alarm)
        m_alarmPending = true;
    else if (code == u"ST")
        m_alarmPending = false;

    // The callback runs after the record is queued and still under m_lock.
    if ((code == u"Ck" || code == u"Cl") && m_doorSecurityChanged)
        m_doorSecurityChanged();
    return out;
}

}  // namespace gv::model
