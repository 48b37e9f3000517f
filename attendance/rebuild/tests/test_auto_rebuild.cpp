/*
 * Tests the auto-rebuild schedule against a fake clock set to 08:00 on 9 March 2004. It covers
 * reading and saving the AutoRebuildTime key of the ini file, the countdown and its label, and the
 * single daily request raised once the set time has passed. `CodeLog` records each transaction as
 * code, colon, card so the tests can compare the logged codes.
 */
#include "attendance/rebuild/AutoRebuildSchedule.h"
#include "attendance/rebuild/RebuildRequests.h"
#include "attendance/tests/QStringPrinter.h"
#include "testsupport/FakeClock.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace gv::attendance::rebuild::test {

namespace {

struct CodeLog final : model::ITransactionLog {
    void add(const model::TransInput& in) override { codes << in.code + u':' + in.card; }
    // Runs the function at once without any lock, which is enough for these single-threaded tests.
    void withBuilderLocked(const std::function<void()>& fn) override { fn(); }
    QStringList codes;
};

class AutoRebuildTest : public ::testing::Test {
protected:
    QString ini() const { return dir.file("Tavrin.ini"); }
    gv::test::TempDir dir;
    gv::test::FakeClock clock{QDateTime(QDate(2004, 3, 9), QTime(8, 0))};
    RebuildRequests requests;
    CodeLog log;
};

}  // namespace

TEST_F(AutoRebuildTest, ReadsTimeFallsBackOnGarbageAndSaves)
{
    const struct {
        const char* stored;
        int hour, minute;
    } cases[] = {{"0730", 7, 30}, {"2359", 23, 59}, {"2460", 0, 0}, {"12x0", 0, 0}, {"", 0, 0}, {"07300", 0, 0}};
    for (const auto& c : cases) {
        TIniFile(ini()).writeString("RTime", "AutoRebuildTime", c.stored);
        AutoRebuildSchedule s(ini(), requests, log, clock);
        EXPECT_EQ(s.hour() * 60 + s.minute(), c.hour * 60 + c.minute) << c.stored;
    }
    AutoRebuildSchedule s(ini(), requests, log, clock);
    // Hour 24 is refused, and only the valid save is logged as "Si", with the user's name in the
    // card field.
    EXPECT_FALSE(s.save(24, 0, "ADMIN"));
    EXPECT_TRUE(s.save(9, 5, "ADMIN"));
    EXPECT_EQ(TIniFile(ini()).readString("RTime", "AutoRebuildTime", ""), "0905");
    EXPECT_EQ(log.codes, QStringList({"Si:ADMIN"}));
    // From 08:00 to the saved 09:05 is 65 minutes, shown as 01h 05m.
    EXPECT_EQ(s.minutesLeft(), 65);
    EXPECT_EQ(s.label(), "Time left to Auto-Rebuild : 01h 05m");
}

TEST_F(AutoRebuildTest, RequestsTodayInMode1OnceWhenTheTimeIsPassedEvenIfATickIsLate)
{
    AutoRebuildSchedule s(ini(), requests, log, clock);
    ASSERT_TRUE(s.save(8, 2, "ADMIN"));
    clock.advanceMs(60'000);  // 08:01
    EXPECT_FALSE(s.tick());
    // The clock jumps past 08:02 with no tick at that minute, and the next tick still fires.
    clock.advanceMs(150'000);  // 08:03:30 - the 08:02 tick was missed
    EXPECT_TRUE(s.tick());
    ASSERT_TRUE(requests.dailyPending());
    EXPECT_EQ(requests.pendingDaily()->range.from, QDate(2004, 3, 9));
    EXPECT_EQ(requests.pendingDaily()->range.to, QDate(2004, 3, 9));
    EXPECT_EQ(requests.pendingDaily()->mode, CaptureMode::InAndOutReader);
    EXPECT_EQ(s.memo(), QStringList({"Executing Auto-Rebuild 09/03/2004 08:03", "Auto-Rebuild Finished 09/03/2004 08:03"}));
    // From 08:03 today to 08:02 tomorrow is 1439 minutes.
    EXPECT_EQ(s.minutesLeft(), 1439);  // passed today: counts to tomorrow, never negative
    requests.finishDaily();
    clock.advanceMs(60'000);
    // With the request finished, a later tick on the same day raises no second request.
    EXPECT_FALSE(s.tick());
    clock.set(QDateTime(QDate(2004, 3, 10), QTime(8, 2, 10)));  // next day, 08:02
    EXPECT_TRUE(s.tick());
    EXPECT_EQ(requests.pendingDaily()->range.from, QDate(2004, 3, 10));
}

}  // namespace gv::attendance::rebuild::test
