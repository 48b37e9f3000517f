/*
 * Holds the fixed table of numbered send operations, each pairing a progress text and a controller
 * command with a SendPattern, a payload width and SendFlag bits; findOperation looks a row up by
 * number. LiftFlags keeps, for each bus and unit, whether that controller is of the lift model,
 * the positions that LiftOnly operations are limited to.
 */
#include "download/SendCatalogue.h"

#include <algorithm>

namespace gv::download {

namespace {

using P = SendPattern;

// Numbers run 0 to 52 in order, each once, so a row's index equals its number; rows 16 and 50
// carry empty texts and the Nothing pattern. Several commands appear twice under different
// patterns, such as "I0" as a controller list in 27 and as a single command in 28. The EraseWait
// rows (12 and 45 to 47) make the next job wait for the controller's erase. The holiday controller
// lists (43, 44) carry a 120-character payload, the length of a holiday line.
constexpr SendOperation Catalogue[] = {
    {0, "Sending <Date && Time> ..", "00", P::Single, 0, DataClock},
    {1, "Retrieving <Firmware Version> ..", "L0", P::Single, 0, 0},
    {2, "Sending <Security On> .. ", "50", P::Bracketed, 0, DataLine1 | SecurityBracket},
    {3, "Sending <Security Off> .. ", "50", P::Bracketed, 0, DataLine1 | SecurityBracket},
    {4, "Sending <Security Off All> ..", "50", P::ControllerList, 2, 0},
    {5, "Sending <Install Card> ..", "A0", P::CardGroups, 0, 0},
    {6, "Sending <Fast-Install Card> ..", "i0", P::TargetList, 0, 0},
    {7, "Sending <Activate Card> ..", "A0", P::CardGroupsPrefixed, 8, 0},
    {8, "Sending <Update Card> ..", "02", P::TargetList, 0, 0},
    {9, "Sending <Update Card> ..", "H0", P::CardGroupsPrefixed, 8, 0},
    {10, "Sending <Delete Card> ..", "B0", P::ControllerList, 8, 0},
    {11, "Sending <Delete Card> ..", "B0", P::TargetList, 0, 0},
    {12, "Sending <Clear Card DB> ..", "71", P::Single, 0, EraseWait},
    {13, "Sending <Clear Card Lock Out> ..", "G0", P::TargetList, 0, 0},
    {14, "Sending <Clear Card Anti/PB> ..", "C0", P::TargetList, 0, TrailingZeros},
    {15, "Sending <Update Access> ..", "H0", P::TargetList, 0, 0},
    {16, "", "", P::Nothing, 0, 0},
    {17, "Sending <Expiry Status> ..", "F0", P::TargetList, 0, 0},
    {18, "Sending <Card Enable Flag> ..", "E0", P::TargetList, 0, 0},
    {19, "Sending <Set Card Pin> ..", "D0", P::ControllerList, 30, 0},
    {20, "Sending <Update Card Pin> ..", "D0", P::TargetList, 0, 0},
    {21, "Sending <Clear Timer> ..", "21", P::Single, 0, DataExtra},
    {22, "Sending <All Time Set> ..", "20", P::ControllerList, 30, 0},
    {23, "Sending <Time Set> ..", "20", P::TargetList, 0, NonZeroLines},
    {24, "Sending <Clear Time Zone> ..", "31", P::Single, 0, DataExtra},
    {25, "Sending <Time Zone> ..", "30", P::ControllerList, 32, 0},
    {26, "Sending <Time Zone> ..", "30", P::TargetList, 0, NonZeroLines},
    {27, "Sending <Global Setting> ..", "I0", P::ControllerList, 80, 0},
    {28, "Sending <Global Setting> ..", "I0", P::Single, 0, DataLine1},
    {29, "Sending <Door Parameters> ..", "10", P::TargetList, 0, 0},
    {30, "Sending <Door Parameters> ..", "10", P::Single, 0, DataLine1},
    {31, "Sending <Clear Access Level> ..", "41", P::Single, 0, 0},
    {32, "Sending All <Access Level> ..", "40", P::ControllerList, 34, 0},
    {33, "Sending <Access Level> ..", "40", P::TargetList, 0, 0},
    {34, "Sending <Pulse Open> ..", "O0", P::Bracketed, 0, DataLine1},
    {35, "Sending <Clear FloorZone> ..", "a1", P::Single, 0, DataExtra | LiftOnly},
    {36, "Sending <Floor Zone> ..", "a0", P::TargetList, 0, NonZeroLines | LiftOnly},
    {37, "Sending <Clear Floor Access> ..", "b1", P::Single, 0, LiftOnly},
    {38, "Sending <Floor Access> ..", "b0", P::TargetList, 0, LiftOnly},
    {39, "Sending <Floor Access> ..", "b0", P::ControllerList, 34, LiftOnly},
    {40, "Sending <All Floor Zone> ..", "a0", P::ControllerList, 30, LiftOnly},
    {41, "Sending <Holiday I dates> ..", "80", P::TargetList, 0, 0},
    {42, "Sending <Holiday II dates> ..", "81", P::TargetList, 0, 0},
    {43, "Sending <Holiday I dates> ..", "80", P::ControllerList, 120, 0},
    {44, "Sending <Holiday II dates> ..", "81", P::ControllerList, 120, 0},
    {45, "Sending <Clear Memory> ..", "61", P::Single, 0, EraseWait},
    {46, "Sending <Clear Anti-Passback> ..", "K0", P::Single, 0, EraseWait},
    {47, "Sending <Clear Lock Out> ..", "J0", P::Single, 0, EraseWait},
    {48, "Sending <Facility Code> ..", "11", P::ControllerList, 30, 0},
    {49, "Sending <Facility Code> ..", "11", P::Single, 0, DataExtra},
    {50, "", "", P::Nothing, 0, 0},
    {51, "Sending <Interlock> ..", "P0", P::Single, 0, DataExtra},
    {52, "Sending <Card Floor Access Level> ..", "h0", P::TargetList, 0, LiftOnly},
};

}  // namespace

std::span<const SendOperation> sendCatalogue()
{
    return Catalogue;
}

const SendOperation* findOperation(int number)
{
    const auto it = std::find_if(std::begin(Catalogue), std::end(Catalogue),
                                 [number](const SendOperation& o) { return o.number == number; });
    // A number outside the catalogue, such as 53 or -1, finds no row and gives null.
    return it == std::end(Catalogue) ? nullptr : &*it;
}

void LiftFlags::clear()
{
    // Resets every unit of every bus to not-lift; a LiftFlags object also starts that way from its
    // zero initialiser.
    for (auto& bus : m_flags)
        std::fill(std::begin(bus), std::end(bus), false);
}

void LiftFlags::set(int bus, int unit)
{
    // A position such as bus 4 or unit 16 lies outside the 4 × 16 array and is dropped without
    // effect.
    if (bus >= 0 && bus < Buses && unit >= 0 && unit < Units)
        m_flags[bus][unit] = true;
}

bool LiftFlags::isLift(int bus, int unit) const
{
    // Out-of-range positions read as not-lift rather than indexing past the array.
    return bus >= 0 && bus < Buses && unit >= 0 && unit < Units && m_flags[bus][unit];
}

}  // namespace gv::download
