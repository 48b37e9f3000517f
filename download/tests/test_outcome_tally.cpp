/*
 * Checks how OutcomeTally pairs outcome texts with the commands it was told were handed over. An
 * outcome matches a command by letter, bus, unit and detail: 'D' starts it, then 'F' acknowledges
 * it and 'E' fails it. Outcomes for other controllers, or arriving before 'D', are ignored.
 * Because j and k are alike, a refused k's 'E' looks like j's, and the parameterized orders pin
 * down how each interleaving is attributed.
 */
#include "download/OutcomeTally.h"

#include <gtest/gtest.h>

namespace gv::download::test {
namespace {

// Commands j and k alike: the server runs j while refusing k.
const SentCommand J{0, 3, "40", '7', "01"};

// Builds an outcome of the given kind carrying the command's letter, bus, unit and detail, so it
// matches that command exactly.
OwnOutcome out(char kind, const SentCommand& c = J)
{
    return {kind, c.letter, c.bus, c.unit, c.detail};
}

// 'R' events are fed in as a plain 'E'; settled and failed are the expected results after the last
// event.
struct Order {
    const char* name;
    std::vector<char> events;  // 'D', 'F', 'E' of j, 'R' the refusal's "E"
    bool settled;
    int failed;
};

class TallyOrders : public ::testing::TestWithParam<Order> {};

TEST_P(TallyOrders, AttributesEachOutcome)
{
    const Order& o = GetParam();
    OutcomeTally t;
    t.handingOver(J);
    // Handing J over a second time stands for k, which is then refused.
    t.handingOver(J);  // k
    t.refused();
    for (char e : o.events)
        t.onOutcome(out(e == 'R' ? 'E' : e));
    EXPECT_EQ(t.settled(), o.settled);
    EXPECT_EQ(int(t.failed().size()), o.failed);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TallyOrders,
    ::testing::Values(Order{"RefusalFirst", {'R', 'D', 'F'}, true, 0},
                      Order{"RefusalBetweenDAndF", {'D', 'R', 'F'}, true, 0},
                      Order{"RefusalBetweenDAndE", {'D', 'R', 'E'}, true, 1},
                      Order{"RefusalAfterE", {'D', 'E', 'R'}, true, 1},
                      Order{"RefusalNotYetSeen", {'D', 'F'}, false, 0},
                      Order{"AmbiguousEStillOpen", {'D', 'R'}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutcomeTally, OutcomesOfOthersAndStrayTextsAreIgnored)
{
    OutcomeTally t;
    t.handingOver(J);
    t.onOutcome(out('F'));  // no "D" yet: not this command's outcome
    t.onOutcome(out('D', {0, 4, "40", '7', "01"}));  // another controller
    EXPECT_EQ(t.inFlight(), 1);
    t.onOutcome(out('D'));
    t.onOutcome(out('F'));
    EXPECT_TRUE(t.settled());
    EXPECT_EQ(t.acknowledged(), 1);
}

TEST(OutcomeTally, ALaterCommandsStartMeansTheEarlierOutcomesWereLost)
{
    const SentCommand a{0, 3, "40", '7', "01"}, b{0, 3, "40", '7', "02"};
    OutcomeTally t;
    t.handingOver(a);
    t.handingOver(b);
    // A 'D' for b, which was handed over after a, means a's outcomes will not arrive, so a is
    // reported lost.
    t.onOutcome(out('D', b));
    EXPECT_EQ(t.lost().size(), 1u);
    EXPECT_EQ(t.lost().front().detail, "01");
    t.onOutcome(out('F', b));
    EXPECT_TRUE(t.settled());
    EXPECT_EQ(t.acknowledged(), 1);
}

}  // namespace
}  // namespace gv::download::test
