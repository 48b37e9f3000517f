/*
 * Checks the log report preparation handshake through a fake link. start sends the prepare text
 * for a date range and drops any ready flag left from before. Each tick polls the link and moves a
 * progress bar, and the report is allowed only after the link reports ready for the range last
 * started. A changed range takes that permission away, and a timeout ends the wait until a new
 * start.
 */
#include "client/reports/LogReportPreparation.h"

#include <gtest/gtest.h>

namespace gv::client::reports::test {
namespace {

// Stands in for the link: it keeps every prepare text sent, and the test sets the ready flag by
// hand.
struct FakeLink : IReportPrepareLink {
    void sendPrepare(const QString& data) override { sent << data; }
    bool isReportReady() const override { return ready; }
    void clearReportReady() override { ready = false; }
    QStringList sent;
    bool ready = false;
};

TEST(LogReportPreparation, SendsWaitsAndAllowsTheReportForTheRangePrepared)
{
    FakeLink link;
    // A stale ready flag must not count, so start has to clear it before the first tick.
    link.ready = true;  // left over from an earlier round
    TLogReportPreparation p(link);
    EXPECT_FALSE(p.canReport());
    p.start(QDate(2026, 3, 1), QDate(2026, 3, 2));
    EXPECT_EQ(link.sent, QStringList({"20260301  20260302*[]"}));
    EXPECT_FALSE(link.ready);
    std::vector<int> bar;
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(p.tick(), TLogReportPreparation::State::Waiting);
        bar.push_back(p.progress());
    }
    // The bar moves 2 per waiting tick, so the 50th tick reaches 100 and the 51st starts over at
    // 1.
    EXPECT_EQ(bar[0], 2);
    EXPECT_EQ(bar[49], 100);
    EXPECT_EQ(bar[50], 1);  // wraps
    EXPECT_FALSE(p.canReport());
    link.ready = true;
    EXPECT_EQ(p.tick(), TLogReportPreparation::State::Ready);
    EXPECT_EQ(p.progress(), 100);
    EXPECT_TRUE(p.canReport());
    p.rangeChanged();
    EXPECT_FALSE(p.canReport());
    p.start(QDate(2026, 3, 1), QDate(2026, 3, 3));
    link.ready = true;
    p.tick();
    EXPECT_TRUE(p.canReport());
}

TEST(LogReportPreparation, TimesOut)
{
    FakeLink link;
    TLogReportPreparation p(link, 500);
    p.start(QDate(2026, 3, 1), QDate(2026, 3, 1));
    int ticks = 0;
    while (p.tick() == TLogReportPreparation::State::Waiting)
        ++ticks;
    // The tick that reaches the timeout returns TimedOut instead of Waiting, so one fewer tick is
    // counted than fit in 500 ms. With a tick of 100 ms, four ticks return Waiting and the fifth
    // returns TimedOut.
    EXPECT_EQ(ticks, 500 / TLogReportPreparation::TickMs - 1);
    EXPECT_EQ(p.state(), TLogReportPreparation::State::TimedOut);
    EXPECT_FALSE(p.canReport());
    link.ready = true;  // too late: a new "&Prepare" is needed
    EXPECT_EQ(p.tick(), TLogReportPreparation::State::TimedOut);
}

}  // namespace
}  // namespace gv::client::reports::test
