#pragma once

#include "common/model/Addressing.h"
#include "common/model/FixedString.h"

#include <QString>

#include <array>
#include <cstdint>

namespace gv::model {

inline constexpr std::int32_t DownFailureCount = 10;
inline constexpr std::int32_t InitialFailureCount = 3;
inline constexpr std::int32_t MaxSkipCount = 5;

// One unit of the server's controller table.
struct TController {
    FixedString<12> name;
    bool defined = false;
    bool polled = false;
    bool linkError = false;
    std::int32_t nextSequence = 0;
    std::int32_t failureCount = 0;
    std::int32_t skipCount = 0;
    std::int32_t model = 0;
    std::int32_t maxSequence = 0;
    std::int32_t datagramCounter = 0;
    std::uint8_t headerByte = 0x81;
    QString siteType;
    QString siteName;
    QString ipAddress;
    QString linkKind;  // "C" TCP stream, "A" datagrams
    std::int32_t socketSlot = 0;
    bool notModem = false;
    bool networked = false;

    bool isDown() const { return failureCount >= DownFailureCount; }
};

// One door slot of the server's door table.
struct TDoorInfo {
    FixedString<12> name;
    bool alarm = false;
    bool defined = false;
    std::int32_t inZone = 0;
    std::int32_t outZone = 0;
    std::int32_t lockTime = 0;
    std::int32_t openTime = 0;
    std::int32_t alarmTimeZone = 0;
    std::int32_t pinTimeZone = 0;
    std::int32_t cardPinTimeZone = 0;
    bool security = false;
    bool pinMode = false;
    bool cardPinMode = false;
    bool commonPin = false;
    FixedString<4> pin1;
    std::int32_t pin1TimeZone = 0;
    FixedString<4> pin2;
    std::int32_t pin2TimeZone = 0;
    std::int32_t emergency = 0;
    FixedString<4> emergencyPin;
    FixedString<6> master;
};

// 4 buses x 16 units. Plain data: the owner serialises reloads against the
// poll threads (see ControllerReload.h).
class ControllerTable {
public:
    TController& at(int bus, int unit) { return m_units.at(bus).at(unit); }
    const TController& at(int bus, int unit) const { return m_units.at(bus).at(unit); }
    static bool valid(int bus, int unit) { return bus >= 0 && bus < BusCount && unit >= 0 && unit < UnitsPerBus; }

    // 64 characters in bus order: "N" not defined, "D" down (failure count above 9), "U" up.
    QString statusString() const;

private:
    std::array<std::array<TController, UnitsPerBus>, BusCount> m_units{};
};

// 4 buses x 16 units x 16 doors.
class DoorTable {
public:
    TDoorInfo& at(int bus, int unit, int door) { return m_doors.at(bus).at(unit).at(door); }
    const TDoorInfo& at(int bus, int unit, int door) const { return m_doors.at(bus).at(unit).at(door); }
    static bool valid(int bus, int unit, int door)
    {
        return ControllerTable::valid(bus, unit) && door >= 0 && door < DoorSlotsPerUnit;
    }

    // 256 characters for one bus, 16 units of 16 doors: "N" not defined, "A" alarm, "U" otherwise.
    // Empty for a bus outside 0..3.
    QString statusString(int bus) const;

private:
    std::array<std::array<std::array<TDoorInfo, DoorSlotsPerUnit>, UnitsPerBus>, BusCount> m_doors{};
};

}  // namespace gv::model
