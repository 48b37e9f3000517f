// Moves between the two controller lists of the download windows.
#include "common/ListTransfer.h"

#include <gtest/gtest.h>

namespace gv {
namespace {

using Side = ListTransfer::Side;

// Tracks the two controller lists: the source is kept sorted ignoring case, and the destination
// lists moved names in the order they arrived. Each move returns the side and row to focus;
// canMove is true only while that side has entries. The steps run in order on one instance, so
// each starts from the lists the previous one left.
TEST(ListTransfer, MovesKeepTheSourceSortedAndTheDestinationInArrivalOrder)
{
    ListTransfer t;
    t.setSource({"Lobby", "carpark", "Annex", "Dock"});
    // Sorted ignoring case: "carpark" falls between "Annex" and "Dock".
    EXPECT_EQ(t.source(), (QStringList{"Annex", "carpark", "Dock", "Lobby"}));
    EXPECT_FALSE(t.canMove(Side::Destination));

    const struct {
        const char* name;
        Side from;
        // Rows are given in any order: {3, 1} moves carpark then Lobby, in row order, and the
        // focus goes to row 1, where Dock now sits.
        QList<int> rows;  // empty: move all
        QStringList source, destination;
        Side focusSide;
        int focusRow;
    } steps[] = {
        {"two picked, the focus on the first one's place", Side::Source, {3, 1}, {"Annex", "Dock"},
         {"carpark", "Lobby"}, Side::Source, 1},
        {"the last one picked: the focus falls to the new last row", Side::Source, {1}, {"Annex"},
         {"carpark", "Lobby", "Dock"}, Side::Source, 0},
        {"back again: sorted into place", Side::Destination, {1}, {"Annex", "Lobby"}, {"carpark", "Dock"},
         Side::Destination, 1},
        {"rows out of range are ignored", Side::Destination, {7, -1}, {"Annex", "Lobby"}, {"carpark", "Dock"},
         Side::Destination, 0},
        {"all across empties the source", Side::Source, {}, {}, {"carpark", "Dock", "Annex", "Lobby"},
         Side::Source, -1},
        {"all back", Side::Destination, {}, {"Annex", "carpark", "Dock", "Lobby"}, {}, Side::Destination, -1},
    };
    // When a side is emptied, its focus row is -1.
    for (const auto& s : steps) {
        const ListTransfer::Focus f = s.rows.isEmpty() ? t.moveAll(s.from) : t.move(s.from, s.rows);
        EXPECT_EQ(t.source(), s.source) << s.name;
        EXPECT_EQ(t.destination(), s.destination) << s.name;
        EXPECT_EQ(f.side, s.focusSide) << s.name;
        EXPECT_EQ(f.row, s.focusRow) << s.name;
        EXPECT_EQ(t.canMove(Side::Source), !s.source.isEmpty()) << s.name;
        EXPECT_EQ(t.canMove(Side::Destination), !s.destination.isEmpty()) << s.name;
    }
}

}  // namespace
}  // namespace gv
