#pragma once

#include <cstdint>
#include <optional>

namespace gv::model {

inline constexpr int BusCount = 4;        // buses 0..3 in every table
inline constexpr int ControllerBusCount = 3;  // controllers are accepted on buses 0..2
inline constexpr int UnitsPerBus = 16;
inline constexpr int DoorSlotsPerUnit = 16;   // doors 0..15 have a slot in the door table
inline constexpr int MaxReader = 39;

// 0x80 plus the low four bits of the unit address.
inline constexpr std::uint8_t addressByte(int unit)
{
    return static_cast<std::uint8_t>(0x80 | (unit & 0x0F));
}

// Readers come in blocks of eight serving four doors: door = 4 * (r div 8) + r mod 4.
// Nothing for a reader below 0 or above 39.
inline constexpr std::optional<int> readerToDoor(int reader)
{
    if (reader < 0 || reader > MaxReader)
        return std::nullopt;
    return 4 * (reader / 8) + reader % 4;
}

}  // namespace gv::model
