// Replies far later than the reply wait, over each link. However late a
// reply comes (also replies of the "on time" phase on a loaded machine), the
// poll loop does not take it for the reply of a later poll.
#include "tests/reliability/ControllerChecks.h"

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

class LateUnit : public ::testing::TestWithParam<Link> {};

// Replies far later than the reply wait reach the server while it waits for
// the next exchange: they must not be taken for the next reply.
TEST_P(LateUnit, StaleRepliesNeitherDuplicateNorSkipEvents)
{
    CommHarness h;
    h.add(0, 4, QStringLiteral("5"), GetParam());
    h.add(0, 5, QStringLiteral("2"), GetParam());
    h.build();
    constexpr int events = 60;
    ASSERT_EQ(h.sim->execute(QStringLiteral("traffic 0 * max %1").arg(events)), u"traffic on 2 units");
    std::vector<model::TTransRecord> all;
    for (int pass = 0; pass < 3; ++pass)
        h.comm->runPass(0);
    ASSERT_EQ(h.sim->execute(QStringLiteral("late 0 4 400")), u"ok");
    for (int pass = 0; pass < 10; ++pass)
        h.comm->runPass(0);
    auto part = h.records();
    all.insert(all.end(), part.begin(), part.end());

    ASSERT_EQ(h.sim->execute(QStringLiteral("late 0 4 0")), u"ok");
    for (int pass = 0; pass < 200 && !(collected(*h.sim, 0, 4, events) && collected(*h.sim, 0, 5, events)); ++pass)
        h.comm->runPass(0);
    part = h.records();
    all.insert(all.end(), part.begin(), part.end());
    EXPECT_EQ(CommHarness::withCode(all, "SK").size(), CommHarness::withCode(all, "SL").size()) << "every down has its up";
    for (int unit : {4, 5}) {
        ASSERT_TRUE(collected(*h.sim, 0, unit, events)) << "unit " << unit;
        EXPECT_EQ(cards(all, 0, unit), handedOut(*h.sim, 0, unit)) << "unit " << unit;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LateUnit, ::testing::Values(Link::Tcp, Link::Udp, Link::Serial),
                         [](const auto& i) { return std::string(linkName(i.param)); });

}  // namespace
