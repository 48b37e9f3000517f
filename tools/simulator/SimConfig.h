#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace gv::sim {

// Event codes a swipe can end in (the byte after "C" of the transaction code).
enum class SwipeCode : std::uint8_t {
    Valid = 0x30,          // "C0" Valid Entry Access
    UnknownCard = 0x32,    // "C2" Unknown Card Number
    WrongTimeZone = 0x4A,  // "CJ" Wrong Time Zone
    Inactive = 0x67,       // "Cg" Inactive Card (disable flag set)
    Expired = 0x68,        // "Ch" Card Expired
};

struct SimCard {
    QByteArray accessLevel = "00";
    QByteArray pin = "0000";
    bool expired = false;
    bool disabled = false;
    QByteArray floorAccess = "00";
};

// Start and end as hours * 100 + minutes; both 0: the interval is unused.
struct SimInterval {
    int start = 0;
    int end = 0;
    bool used() const { return start != 0 || end != 0; }
};

struct SimTimeSet {
    std::array<SimInterval, 3> intervals{};
};

// Time-set codes for Sunday..Saturday, holiday type I, holiday type II.
struct SimTimeZone {
    static constexpr int HolidayOne = 7;
    static constexpr int HolidayTwo = 8;
    std::array<QByteArray, 9> sets;
};

struct SimAccessLevel {
    QDate start, end;        // invalid when sent as zeros
    QByteArray doorZones;    // two digits per door, door 0 first
    QByteArray zoneAt(int door) const;
};

struct SimDoorParams {
    int lockTime = 0, openTime = 0, inZone = 0, outZone = 0;
    QByteArray emergencyPin, masterPin, autoReleaseZone, cardPinZone;
    int emergencyMode = 0;
    bool pinMode = false, cardPinMode = false, security = false, commonPin = false;
    QByteArray pin1, pin1Zone, pin2, pin2Zone, exitButtonZone;  // exit button: absent in the short form
};

struct SimGlobal {
    bool lockOut = false, antiPassback = false, checkExpiry = false;
    std::array<QByteArray, 10> pins, pinZones;
    QByteArray facilityCode;
};

struct SimFloorZone {
    std::array<std::pair<int, int>, 6> ranges{};
};

// What one configuration command did to the store.
struct SimApplyResult {
    enum Kind { Stored, Erased, NotKept, Rejected };
    Kind kind = NotKept;
    QString reason;  // why a line was rejected
};

// The configuration a controller keeps: cards, access levels, time sets,
// time zones, holidays, door parameters, global settings, floor zones and
// floor access, set and erased by configuration commands, and the decision
// a swipe gets from them. No sockets, no clock of its own.
class SimConfig {
public:
    static constexpr std::size_t RejectedKept = 50;

    // Applies one command's data. A line that is too short or not of the
    // expected digits is rejected and changes nothing.
    SimApplyResult apply(QByteArrayView command, QByteArrayView data);

    // The code a controller records for `card` (six characters) at `reader`
    // at time `at`.
    SwipeCode decide(int reader, QByteArrayView card, const QDateTime& at) const;

    // Something was stored or erased since the controller started.
    bool configured() const { return m_configured; }

    // Readable listing, one record a line; rejected lines last.
    QStringList describe() const;

    const std::map<QByteArray, SimCard>& cards() const { return m_cards; }
    const std::map<QByteArray, SimAccessLevel>& accessLevels() const { return m_levels; }
    const std::map<QByteArray, SimTimeSet>& timeSets() const { return m_timeSets; }
    const std::map<QByteArray, SimTimeZone>& timeZones() const { return m_timeZones; }
    const std::array<QByteArray, 30>& holidays(int type) const { return type == 1 ? m_holidays1 : m_holidays2; }
    const std::map<int, SimDoorParams>& doors() const { return m_doors; }
    const std::optional<SimGlobal>& global() const { return m_global; }
    const std::map<QByteArray, SimFloorZone>& floorZones() const { return m_floorZones; }
    const std::map<QByteArray, QByteArray>& floorAccess() const { return m_floorAccess; }
    std::optional<bool> interlock() const { return m_interlock; }
    // "CMD DATA: reason" of the last rejected lines.
    const std::deque<QString>& rejected() const { return m_rejected; }

    // Codes "00" and "01" of time sets, time zones and access levels mean no
    // access and free access until a record of that code is stored.
    const SimTimeSet* timeSet(QByteArrayView code) const;
    const SimTimeZone* timeZone(QByteArrayView code) const;
    const SimAccessLevel* accessLevel(QByteArrayView code) const;

private:
    SimApplyResult applyCard(QByteArrayView command, QByteArrayView data);
    bool allowedAt(const SimTimeZone& zone, const QDateTime& at) const;
    void clearAll();

    std::map<QByteArray, SimCard> m_cards;
    std::map<QByteArray, SimAccessLevel> m_levels;
    std::map<QByteArray, SimTimeSet> m_timeSets;
    std::map<QByteArray, SimTimeZone> m_timeZones;
    std::array<QByteArray, 30> m_holidays1, m_holidays2;  // "MMDD", empty when unused
    std::map<int, SimDoorParams> m_doors;
    std::optional<SimGlobal> m_global;
    std::map<QByteArray, SimFloorZone> m_floorZones;
    std::map<QByteArray, QByteArray> m_floorAccess;
    std::optional<bool> m_interlock;
    std::deque<QString> m_rejected;
    bool m_configured = false;
};

}  // namespace gv::sim
