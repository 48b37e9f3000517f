#pragma once

#include "download/SendJob.h"

#include <cstdint>
#include <span>

namespace gv::download {

// How an operation turns its lines into controller commands.
enum class SendPattern {
    Nothing,             // shows its progress and closes
    Single,              // one command to the target
    TargetList,          // each line as the data of one command to the target
    ControllerList,      // each line names its controller; the payload follows position 16
    CardGroups,          // five lines a card to the target: "A0", "D0", "F0", "E0", then "h0"
    CardGroupsPrefixed,  // as CardGroups, the first line naming the controller
    Bracketed,           // a door command between "SOS" and "SOE"
};

enum SendFlag : std::uint32_t {
    NonZeroLines = 1u << 0,     // skip a line whose two-digit code is "00"
    LiftOnly = 1u << 1,         // only to controllers of the lift model
    DataExtra = 1u << 2,        // single: the data is the extra text
    DataLine1 = 1u << 3,        // single and bracketed: the data is the first line
    DataClock = 1u << 4,        // single: the data is the local date and time
    EraseWait = 1u << 5,        // the controller erases: the next job waits for it
    TrailingZeros = 1u << 6,    // each line's data followed by "00"
    SecurityBracket = 1u << 7,  // security on/off: "1"/"0" + door, doors refreshed after
};

struct SendOperation {
    int number;
    const char* topText;
    const char* command;  // the first command of card groups
    SendPattern pattern;
    int payload;  // controller lists: characters of payload after position 16
    std::uint32_t flags;
};

std::span<const SendOperation> sendCatalogue();
// The operation of that number; null for numbers that run nothing.
const SendOperation* findOperation(int number);

// Lift flags: which controllers are of the lift model.
class LiftFlags {
public:
    static constexpr int Buses = 4;
    static constexpr int Units = 16;

    void clear();
    // Out-of-range positions are ignored.
    void set(int bus, int unit);
    bool isLift(int bus, int unit) const;

private:
    bool m_flags[Buses][Units] = {};
};

}  // namespace gv::download
