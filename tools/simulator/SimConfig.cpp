/*
 * Holds a simulated controller's configuration, built from fixed-width command lines, and decides
 * card swipes against it. apply routes each command code to a parser: card commands go to
 * applyCard, erase commands clear one table or all, and the rest parse into time sets, time zones,
 * access levels, holidays, doors, global settings, floor zones, floor access and interlock. A
 * Fields reader throws Reject on any bad field; apply catches it, logs the reason and stores
 * nothing from that line. decide walks card, access level, door time zone, holidays and time set,
 * with built-in "00" and "01" records as fallbacks, and describe lists everything as text.
 */
#include "tools/simulator/SimConfig.h"

#include "common/model/Addressing.h"

#include <algorithm>

namespace gv::sim {

namespace {

// The reason a line is refused; thrown by Fields and by apply's own checks and caught only in
// apply.
struct Reject {
    QString reason;
};

// An empty view counts as all digits.
bool allDigits(QByteArrayView t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads a fixed-width line field by field; a short or non-numeric field
// throws Reject, so a bad line is refused as a whole.
class Fields {
public:
    // The view is not copied, so the line must outlive the reader; m_what names the line in
    // messages.
    Fields(QByteArrayView data, const char* what) : m_data(data), m_what(what) {}

    qsizetype remaining() const { return m_data.size() - m_pos; }

    QByteArray text(qsizetype n)
    {
        // The message gives the length needed so far: reading 4 characters at offset 6 of an
        // 8-character line reports shorter than 10.
        if (remaining() < n)
            throw Reject{QStringLiteral("%1 shorter than %2 characters").arg(QLatin1String(m_what)).arg(m_pos + n)};
        const QByteArray t = m_data.sliced(m_pos, n).toByteArray();
        m_pos += n;
        return t;
    }
    QByteArray digits(qsizetype n)
    {
        // Position of the field's first character, counted from 1, for the message.
        const qsizetype at = m_pos + 1;
        QByteArray t = text(n);
        if (!allDigits(t))
            throw Reject{QStringLiteral("%1: not digits at %2").arg(QLatin1String(m_what)).arg(at)};
        return t;
    }
    int number(qsizetype n) { return digits(n).toInt(); }
    bool flag(qsizetype n)
    {
        // The width is the caller's: flag(2) takes "00" or "01", and "02" is refused.
        const int v = number(n);
        if (v > 1)
            throw Reject{QStringLiteral("%1: flag %2 is not 0 or 1").arg(QLatin1String(m_what)).arg(v)};
        return v == 1;
    }
    // "hhmm", hours 00-23 and minutes 00-59.
    int time()
    {
        const int v = number(4);
        // Hours and minutes are checked apart: 1275 fails on minutes 75, 2400 on hours, while 0000
        // and 2359 pass.
        if (v / 100 > 23 || v % 100 > 59)
            throw Reject{QStringLiteral("%1: time %2 out of range").arg(QLatin1String(m_what)).arg(v, 4, 10, QLatin1Char('0'))};
        return v;
    }
    // "ddmmyyyy"; all zeros: no date.
    QDate date()
    {
        const QByteArray t = digits(8);
        if (t == "00000000")
            return {};
        // Day, month and year from ddmmyyyy; QDate is invalid for a day the month lacks, such as a
        // 31st in a 30-day month.
        const QDate d(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
        if (!d.isValid())
            throw Reject{QStringLiteral("%1: no such date %2").arg(QLatin1String(m_what), QString::fromLatin1(t))};
        return d;
    }

private:
    QByteArrayView m_data;
    const char* m_what;
    qsizetype m_pos = 0;
};

const SimTimeSet& noAccessSet()
{
    // A default-built set, returned for every lookup of the built-in "00".
    static const SimTimeSet s;
    return s;
}
const SimTimeSet& freeAccessSet()
{
    // The built-in "01": one interval from 0000 to 2359, the other two left default.
    static const SimTimeSet s{{SimInterval{0, 2359}, SimInterval{}, SimInterval{}}};
    return s;
}
SimTimeZone zoneOfSets(const char* code)
{
    SimTimeZone z;
    // Every day and holiday slot names the same time set, so zone "01" uses time set "01" every
    // day.
    z.sets.fill(code);
    return z;
}
SimAccessLevel levelOfZones(const char* zone)
{
    SimAccessLevel l;
    // The same two-character zone for 32 doors; doors past these fall back to "00" in zoneAt.
    l.doorZones = QByteArray(zone).repeated(32);
    return l;
}

// The stored record of a code, else the built-in "00" (no access) or "01"
// (free access) until a record of that code is stored.
template <class Map, class T>
const T* storedOrBuiltIn(const Map& stored, QByteArrayView code, const T& none, const T& free)
{
    // A stored record wins even for "00" and "01"; the built-ins come back once the stored one is
    // cleared.
    const auto it = stored.find(code.toByteArray());
    if (it != stored.end())
        return &it->second;
    if (code == "00")
        return &none;
    if (code == "01")
        return &free;
    // Any other unknown code gives null, which decide and allowedAt treat as no access.
    return nullptr;
}

QString hhmm(int v)
{
    // 930 prints as 09:30.
    return QStringLiteral("%1:%2").arg(v / 100, 2, 10, QLatin1Char('0')).arg(v % 100, 2, 10, QLatin1Char('0'));
}

QString dmy(const QDate& d)
{
    // An invalid date, as from an all-zero field, prints as dashes.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("--/--/----");
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

QByteArray SimAccessLevel::zoneAt(int door) const
{
    // Door 3 takes characters 6 and 7; a negative door or one past the stored zones gets "00".
    const qsizetype at = qsizetype(door) * 2;
    return door >= 0 && at + 2 <= doorZones.size() ? doorZones.mid(at, 2) : QByteArray("00");
}

const SimTimeSet* SimConfig::timeSet(QByteArrayView code) const
{
    return storedOrBuiltIn(m_timeSets, code, noAccessSet(), freeAccessSet());
}

const SimTimeZone* SimConfig::timeZone(QByteArrayView code) const
{
    static const SimTimeZone none = zoneOfSets("00");
    static const SimTimeZone free = zoneOfSets("01");
    return storedOrBuiltIn(m_timeZones, code, none, free);
}

const SimAccessLevel* SimConfig::accessLevel(QByteArrayView code) const
{
    static const SimAccessLevel none = levelOfZones("00");
    static const SimAccessLevel free = levelOfZones("01");
    return storedOrBuiltIn(m_levels, code, none, free);
}

void SimConfig::clearAll()
{
    // Every table and optional is emptied; the rejected list and the configured flag are kept.
    m_cards.clear();
    m_levels.clear();
    m_timeSets.clear();
    m_timeZones.clear();
    // Holiday arrays go back to all-empty entries.
    m_holidays1 = {};
    m_holidays2 = {};
    m_doors.clear();
    m_global.reset();
    m_floorZones.clear();
    m_floorAccess.clear();
    m_interlock.reset();
}

SimApplyResult SimConfig::applyCard(QByteArrayView command, QByteArrayView data)
{
    Fields f(data, "card line");
    // Every card command starts with the six-digit card number; erasing reports NotKept for a card
    // that was not there.
    const QByteArray card = f.digits(6);
    if (command == "B0")
        return {m_cards.erase(card) ? SimApplyResult::Erased : SimApplyResult::NotKept, {}};
    if (command == "i0") {
        SimCard c;
        c.accessLevel = f.digits(2);
        c.pin = f.digits(4);
        c.disabled = f.flag(1);
        c.expired = f.flag(1);
        const auto old = m_cards.find(card);
        // i0 carries no floor access, so a card already installed keeps its old value.
        if (old != m_cards.end())
            c.floorAccess = old->second.floorAccess;
        m_cards[card] = c;
        return {SimApplyResult::Stored, {}};
    }
    if (command == "A0") {
        // A0 installs an unknown card with the other fields default; the right side is read first,
        // so a bad level inserts nothing.
        m_cards[card].accessLevel = f.digits(2);
        return {SimApplyResult::Stored, {}};
    }
    // The remaining commands change one field of a card that must already exist.
    const auto it = m_cards.find(card);
    if (it == m_cards.end())
        throw Reject{QStringLiteral("card %1 is not installed").arg(QString::fromLatin1(card))};
    SimCard& c = it->second;
    if (command == "H0" || command == "02")
        c.accessLevel = f.digits(2);
    else if (command == "D0")
        c.pin = f.digits(4);
    else if (command == "E0")
        c.disabled = f.flag(1);
    else if (command == "F0")
        c.expired = f.flag(1);
    else  // "h0"
        c.floorAccess = f.digits(2);
    return {SimApplyResult::Stored, {}};
}

SimApplyResult SimConfig::apply(QByteArrayView command, QByteArrayView data)
{
    SimApplyResult r;
    try {
        // A lambda, so every parser's Reject is caught in one place below.
        r = [&]() -> SimApplyResult {
            if (command == "A0" || command == "B0" || command == "D0" || command == "E0" || command == "F0" ||
                command == "H0" || command == "02" || command == "h0" || command == "i0")
                return applyCard(command, data);
            if (command == "71") {
                m_cards.clear();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "61") {
                clearAll();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "21") {
                m_timeSets.clear();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "31") {
                m_timeZones.clear();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "41") {
                m_levels.clear();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "a1") {
                m_floorZones.clear();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "b1") {
                m_floorAccess.clear();
                return {SimApplyResult::Erased, {}};
            }
            if (command == "20") {
                Fields f(data, "time set line");
                const QByteArray code = f.digits(2);
                SimTimeSet s;
                // Each interval is two hhmm times, start then end.
                for (SimInterval& i : s.intervals) {
                    i.start = f.time();
                    i.end = f.time();
                }
                m_timeSets[code] = s;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "30") {
                Fields f(data, "time zone line");
                const QByteArray code = f.digits(2);
                SimTimeZone z;
                // One two-digit time-set code per slot of the zone.
                for (QByteArray& s : z.sets)
                    s = f.digits(2);
                m_timeZones[code] = z;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "40") {
                Fields f(data, "access level line");
                const QByteArray code = f.digits(2);
                SimAccessLevel l;
                l.start = f.date();
                l.end = f.date();
                // After the 2-digit code and two 8-digit dates the rest is door zones, two digits
                // each: 40 characters give 20 doors; an odd or empty rest is refused.
                if (f.remaining() < 2 || f.remaining() % 2 != 0)
                    throw Reject{QStringLiteral("access level line: %1 characters of door time zones").arg(f.remaining())};
                l.doorZones = f.digits(f.remaining());
                m_levels[code] = l;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "80" || command == "81") {
                // Up to 30 entries of four digits, month then day; "0000" entries are skipped and
                // the rest packed at the front, unused slots staying empty.
                if (data.isEmpty() || data.size() % 4 != 0 || data.size() > 120)
                    throw Reject{QStringLiteral("holiday line of %1 characters").arg(data.size())};
                Fields f(data, "holiday line");
                std::array<QByteArray, 30> list{};
                std::size_t n = 0;
                while (f.remaining() > 0) {
                    const QByteArray d = f.digits(4);
                    const int month = d.left(2).toInt(), day = d.mid(2).toInt();
                    if (d == "0000")
                        continue;
                    // The day is checked against 31 for every month.
                    if (month < 1 || month > 12 || day < 1 || day > 31)
                        throw Reject{QStringLiteral("holiday line: no such date %1").arg(QString::fromLatin1(d))};
                    list[n++] = d;
                }
                (command == "80" ? m_holidays1 : m_holidays2) = list;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "10") {
                if (data.isEmpty())
                    throw Reject{QStringLiteral("door line is empty")};
                Fields f(data, "door line");
                // ASCII order continues after '9', so ':' is door 9 and 'D' door 19.
                const int door = f.text(1)[0] - '1';  // "1" is door 0
                if (door < 0 || door > 19)
                    throw Reject{QStringLiteral("door line: no door '%1'").arg(QLatin1Char(data[0]))};
                SimDoorParams p;
                p.lockTime = f.number(2);
                p.openTime = f.number(2);
                p.inZone = f.number(2);
                p.outZone = f.number(2);
                // Two characters here are skipped and not kept; the same holds for the later
                // text(2) calls.
                f.text(2);
                p.emergencyPin = f.text(4);
                p.masterPin = f.text(6);
                p.autoReleaseZone = f.digits(2);
                p.cardPinZone = f.digits(2);
                f.text(2);
                p.emergencyMode = f.number(2);
                p.pinMode = f.flag(2);
                p.cardPinMode = f.flag(2);
                p.security = f.flag(2);
                p.commonPin = f.flag(2);
                f.text(2);
                p.pin1 = f.text(4);
                p.pin1Zone = f.digits(2);
                p.pin2 = f.text(4);
                p.pin2Zone = f.digits(2);
                // Without it exitButtonZone stays empty and describe shows --.
                if (f.remaining() >= 2)  // the anti-passback form ends before it
                    p.exitButtonZone = f.digits(2);
                m_doors[door] = p;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "I0") {
                Fields f(data, "global line");
                SimGlobal g;
                g.lockOut = f.flag(1);
                // One character between the lockout and anti-passback flags is skipped.
                f.text(1);
                g.antiPassback = f.flag(1);
                g.checkExpiry = f.flag(1);
                for (QByteArray& p : g.pins)
                    p = f.text(4);
                for (QByteArray& z : g.pinZones)
                    z = f.text(2);
                g.facilityCode = f.text(4);
                m_global = g;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "a0") {
                Fields f(data, "floor zone line");
                const QByteArray code = f.digits(2);
                SimFloorZone z;
                // Each range is a from and a to floor number of two digits each.
                for (auto& [from, to] : z.ranges) {
                    from = f.number(2);
                    to = f.number(2);
                }
                m_floorZones[code] = z;
                return {SimApplyResult::Stored, {}};
            }
            if (command == "b0") {
                Fields f(data, "floor access line");
                const QByteArray code = f.digits(2);
                m_floorAccess[code] = f.digits(8);
                return {SimApplyResult::Stored, {}};
            }
            if (command == "P0") {
                Fields f(data, "interlock line");
                // Stored as an optional, so describe shows interlock only after a P0 line.
                m_interlock = f.flag(1);
                return {SimApplyResult::Stored, {}};
            }
            // Any other command yields a default-built result and changes nothing.
            return {};
        }();
    } catch (const Reject& e) {
        r = {SimApplyResult::Rejected, e.reason};
        // Kept as "command data: reason"; once more than RejectedKept entries are kept, the oldest
        // is dropped.
        m_rejected.push_back(QStringLiteral("%1 %2: %3")
                                 .arg(QString::fromLatin1(command.toByteArray()), QString::fromLatin1(data.toByteArray()), e.reason));
        if (m_rejected.size() > RejectedKept)
            m_rejected.pop_front();
    }
    // Set by any line that stores or erases, including 61, and never reset in this file.
    if (r.kind == SimApplyResult::Stored || r.kind == SimApplyResult::Erased)
        m_configured = true;
    return r;
}

bool SimConfig::allowedAt(const SimTimeZone& zone, const QDateTime& at) const
{
    // Holiday entries are MMDD, so today is formatted the same way for the lookup.
    const QByteArray today = at.date().toString(QStringLiteral("MMdd")).toLatin1();
    auto listed = [&](const std::array<QByteArray, 30>& list) {
        return std::find(list.begin(), list.end(), today) != list.end();
    };
    // Holiday list one is checked before list two, and either overrides the weekday; dayOfWeek is
    // 1 for Monday to 7 for Sunday, so %7 makes Sunday slot 0 and Monday slot 1.
    const QByteArray& setCode = listed(m_holidays1)   ? zone.sets[SimTimeZone::HolidayOne]
                                : listed(m_holidays2) ? zone.sets[SimTimeZone::HolidayTwo]
                                                      : zone.sets[std::size_t(at.date().dayOfWeek() % 7)];
    const SimTimeSet* set = timeSet(setCode);
    // A set code with no stored or built-in set denies access.
    if (!set)
        return false;
    // 14:05 becomes 1405; intervals include both ends, so 2359 covers the last minute of the day.
    const int now = at.time().hour() * 100 + at.time().minute();
    return std::any_of(set->intervals.begin(), set->intervals.end(),
                       [now](const SimInterval& i) { return i.used() && i.start <= now && now <= i.end; });
}

// Checks run in this order, and the first that fails gives the code: unknown card, disabled,
// expired flag, missing access level, level dates, reader without a door, then the door's time
// zone at that moment.
SwipeCode SimConfig::decide(int reader, QByteArrayView card, const QDateTime& at) const
{
    const auto it = m_cards.find(card.toByteArray());
    if (it == m_cards.end())
        return SwipeCode::UnknownCard;
    const SimCard& c = it->second;
    if (c.disabled)
        return SwipeCode::Inactive;
    if (c.expired)
        return SwipeCode::Expired;
    const SimAccessLevel* level = accessLevel(c.accessLevel);
    if (!level)
        return SwipeCode::WrongTimeZone;
    // Level dates count only when global settings exist with expiry checking on and both dates are
    // set; a day equal to either bound still passes.
    if (m_global && m_global->checkExpiry && level->start.isValid() && level->end.isValid() &&
        (at.date() < level->start || at.date() > level->end))
        return SwipeCode::Expired;
    const auto door = model::readerToDoor(reader);
    if (!door)
        return SwipeCode::WrongTimeZone;
    // zoneAt gives "00" for a door the level lists no zone for.
    const SimTimeZone* zone = timeZone(level->zoneAt(*door));
    return zone && allowedAt(*zone, at) ? SwipeCode::Valid : SwipeCode::WrongTimeZone;
}

QStringList SimConfig::describe() const
{
    QStringList out;
    // Sections come in a fixed order: cards, levels, time sets, time zones, holidays, doors,
    // global, floor zones, floor access, interlock, then rejected lines.
    for (const auto& [card, c] : m_cards) {
        out << QStringLiteral("card %1 level %2 pin %3 expired %4 disabled %5 floor %6")
                   .arg(QString::fromLatin1(card), QString::fromLatin1(c.accessLevel), QString::fromLatin1(c.pin),
                        yesNo(c.expired), yesNo(c.disabled), QString::fromLatin1(c.floorAccess));
    }
    for (const auto& [code, l] : m_levels) {
        QStringList zones;
        for (qsizetype i = 0; i + 2 <= l.doorZones.size(); i += 2)
            zones << QString::fromLatin1(l.doorZones.mid(i, 2));
        out << QStringLiteral("level %1 from %2 to %3 doors %4")
                   .arg(QString::fromLatin1(code), dmy(l.start), dmy(l.end), zones.join(u' '));
    }
    for (const auto& [code, s] : m_timeSets) {
        QStringList parts;
        for (const SimInterval& i : s.intervals)
            parts << hhmm(i.start) + u'-' + hhmm(i.end);
        out << QStringLiteral("timeset %1 %2").arg(QString::fromLatin1(code), parts.join(u' '));
    }
    // Labels follow the slot order, Sunday first as allowedAt indexes it, then the two holiday
    // slots.
    static const char* const dayNames[9] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat", "hol1", "hol2"};
    for (const auto& [code, z] : m_timeZones) {
        QStringList parts;
        for (std::size_t i = 0; i < z.sets.size(); ++i)
            parts << QLatin1String(dayNames[i]) + u' ' + QString::fromLatin1(z.sets[i]);
        out << QStringLiteral("timezone %1 %2").arg(QString::fromLatin1(code), parts.join(u' '));
    }
    for (int type : {1, 2}) {
        QStringList dates;
        for (const QByteArray& d : holidays(type)) {
            if (!d.isEmpty())
                dates << QString::fromLatin1(d.mid(2, 2) + '/' + d.left(2));
        }
        if (!dates.isEmpty())
            out << QStringLiteral("holidays%1 %2").arg(type).arg(dates.join(u' '));
    }
    for (const auto& [door, p] : m_doors) {
        // Each single arg call fills the lowest remaining placeholder, so the order of the calls
        // below must match %1 to %19.
        out << QStringLiteral("door %1 lock %2 open %3 zones in %4 out %5 emergency %6 pin %7 master %8 "
                              "autorelease-tz %9 cardpin-tz %10 pinmode %11 cardpinmode %12 security %13 commonpin %14 "
                              "pin1 %15 tz %16 pin2 %17 tz %18 exit-tz %19")
                   .arg(door)
                   .arg(p.lockTime)
                   .arg(p.openTime)
                   .arg(p.inZone)
                   .arg(p.outZone)
                   .arg(p.emergencyMode)
                   .arg(QString::fromLatin1(p.emergencyPin), QString::fromLatin1(p.masterPin),
                        QString::fromLatin1(p.autoReleaseZone), QString::fromLatin1(p.cardPinZone))
                   .arg(yesNo(p.pinMode), yesNo(p.cardPinMode), yesNo(p.security), yesNo(p.commonPin))
                   .arg(QString::fromLatin1(p.pin1), QString::fromLatin1(p.pin1Zone), QString::fromLatin1(p.pin2),
                        QString::fromLatin1(p.pin2Zone),
                        p.exitButtonZone.isEmpty() ? QStringLiteral("--") : QString::fromLatin1(p.exitButtonZone));
    }
    if (m_global) {
        QStringList pins;
        for (std::size_t i = 0; i < m_global->pins.size(); ++i)
            pins << QString::fromLatin1(m_global->pins[i] + '/' + m_global->pinZones[i]);
        out << QStringLiteral("global lockout %1 antipassback %2 checkexpiry %3 facility %4 pins %5")
                   .arg(yesNo(m_global->lockOut), yesNo(m_global->antiPassback), yesNo(m_global->checkExpiry),
                        QString::fromLatin1(m_global->facilityCode), pins.join(u' '));
    }
    for (const auto& [code, z] : m_floorZones) {
        QStringList parts;
        for (const auto& [from, to] : z.ranges)
            parts << QStringLiteral("%1-%2").arg(from, 2, 10, QLatin1Char('0')).arg(to, 2, 10, QLatin1Char('0'));
        out << QStringLiteral("floorzone %1 %2").arg(QString::fromLatin1(code), parts.join(u' '));
    }
    // The first two pairs of the eight-digit column are shown as panels, the remaining four digits
    // as rest.
    for (const auto& [code, column] : m_floorAccess)
        out << QStringLiteral("flooraccess %1 panels %2 %3 rest %4")
                   .arg(QString::fromLatin1(code), QString::fromLatin1(column.left(2)), QString::fromLatin1(column.mid(2, 2)),
                        QString::fromLatin1(column.mid(4)));
    if (m_interlock)
        out << QStringLiteral("interlock %1").arg(yesNo(*m_interlock));
    for (const QString& r : m_rejected)
        out << QStringLiteral("rejected ") + r;
    return out;
}

}  // namespace gv::sim
