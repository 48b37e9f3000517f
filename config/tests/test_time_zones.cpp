/*
 * Checks the time zone rules of TTimeZones against the fixture's schedule module, message boxes
 * and send queue: adding, modifying and deleting zones, the refusals that leave the table and the
 * queue untouched, and the day-code list and panel rows built with a time set cache. An add or
 * change queues an all-time-zone send job when the send question is answered yes. The refusal
 * test's first add has no queued answer and leaves the queue empty.
 */
#include "config/tests/ScheduleFixture.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetCache.h"
#include "config/TimeSets.h"
#include "config/TimeZones.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;

// Builds a zone with nine day codes: index 0 is the row captioned "Sunday", index 7 the one
// captioned "Holiday I", and indices 1 to 5 carry "05".
TimeZoneInput weekdays(const QString& code)
{
    TimeZoneInput in;
    in.code = code;
    in.description = QStringLiteral("Weekdays");
    in.days = {QStringLiteral("00"), QStringLiteral("05"), QStringLiteral("05"), QStringLiteral("05"),
               QStringLiteral("05"), QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("00"),
               QStringLiteral("01")};
    return in;
}

class TimeZoneRules : public ScheduleTest {
protected:
    // Zones are created only when the base fixture did not skip; a skipped test never runs its
    // body, so the null pointer is never reached.
    void SetUp() override
    {
        ScheduleTest::SetUp();
        if (IsSkipped())
            return;
        zones = std::make_unique<TTimeZones>(*module, boxes, sendData);
    }

    std::unique_ptr<TTimeZones> zones;
};

TEST_P(TimeZoneRules, AddedZoneIsStoredAndSent)
{
    // Answers the coming send question yes, which lets the add queue its send job.
    boxes.answerNext(true);
    ASSERT_TRUE(zones->add(weekdays(QStringLiteral("7"))));
    EXPECT_EQ(boxTexts(), QStringList{TTimeZones::AddSendText});
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, download::SendOp::AllTimeZone);
    // Each line ends with the zone code, "7" padded to "07", followed by the nine day codes in
    // order: 00 05 05 05 05 05 01 00 01.
    EXPECT_EQ(sendData.jobs[0].lines, (QStringList{QStringLiteral("BACK        011207000505050505010001"),
                                                   QStringLiteral("FRONT       000307000505050505010001")}));
    const auto days = zones->daysOf(QStringLiteral("07"));
    ASSERT_TRUE(days.has_value());
    EXPECT_EQ((*days)[1], QStringLiteral("05"));
}

TEST_P(TimeZoneRules, RefusalsLeaveTheTableAlone)
{
    // No answer is queued here, so this add sends nothing; the empty queue is checked at the end.
    ASSERT_TRUE(zones->add(weekdays(QStringLiteral("5"))));
    const int rows = module->table(ClientTable::TimeZone).recordCount();
    struct Case {
        const char* what;
        std::function<bool()> act;
        QString text;
    };
    // Every case must return false and show exactly one box with the given text.
    const std::vector<Case> cases{
        {"blank code", [&] { return zones->add(weekdays(QString())); }, TTimeZones::BlankCodeText},
        // No blank after the bracket, unlike the time sets.
        {"existing code", [&] { return zones->add(weekdays(QStringLiteral("05"))); },
         QStringLiteral("[05 ]already exist in the list!")},
        {"modify 00", [&] { return zones->beginModify(QStringLiteral("00")).has_value(); },
         TTimeZones::FixedChangeText},
        {"modify 01", [&] { return zones->modify(weekdays(QStringLiteral("01"))); }, TTimeZones::FixedChangeText},
        {"delete 00", [&] { return zones->remove(QStringLiteral("00")); }, TTimeZones::FixedDeleteText},
        {"delete 01", [&] { return zones->remove(QStringLiteral("01")); }, TTimeZones::FixedDeleteText},
        {"delete nothing", [&] { return zones->remove(QStringLiteral("  ")); }, TTimeZones::NoRecordText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the boxes keeps one case's texts from counting toward the next case.
        boxes.clear();
        EXPECT_FALSE(c.act());
        EXPECT_EQ(boxTexts(), QStringList{c.text});
    }
    // The row count is unchanged and fixed zone 01 still has its day codes.
    EXPECT_EQ(module->table(ClientTable::TimeZone).recordCount(), rows);
    const auto free = zones->daysOf(QStringLiteral("01"));
    ASSERT_TRUE(free.has_value());
    EXPECT_EQ((*free)[0], QStringLiteral("01"));
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(TimeZoneRules, ModifyAndDelete)
{
    ASSERT_TRUE(zones->add(weekdays(QStringLiteral("7"))));
    auto in = zones->beginModify(QStringLiteral("07"));
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->description, QStringLiteral("Weekdays"));
    // Changing day 0 from "00" to "01" must show in the sent payload.
    in->days[0] = QStringLiteral("01");
    boxes.clear();
    boxes.answerNext(true);
    ASSERT_TRUE(zones->modify(*in));
    EXPECT_EQ(boxTexts(), QStringList{TTimeZones::UpdateSendText});
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // Both payloads are "07" followed by 01 05 05 05 05 05 01 00 01, the changed days in order.
    EXPECT_EQ(payloads(sendData.jobs[0]), QStringList(2, QStringLiteral("07010505050505010001")));

    boxes.answerNext(true);
    ASSERT_TRUE(zones->remove(QStringLiteral("07")));
    EXPECT_FALSE(zones->daysOf(QStringLiteral("07")).has_value());
    ASSERT_EQ(sendData.jobs.size(), 2u);
    EXPECT_EQ(sendData.jobs[1].operation, download::SendOp::AllTimeZone);
    // A deletion sends the code with all nine day codes as "00", which gives eighteen zeros.
    EXPECT_EQ(payloads(sendData.jobs[1]), QStringList(2, QStringLiteral("07") + QString(18, u'0')));
}

TEST_P(TimeZoneRules, DayListsAndPanel)
{
    TTimeSetCache cache(*module);
    TTimeSets sets(*module, boxes, sendData, &cache);
    TimeSetInput s;
    s.code = QStringLiteral("5");
    s.times[0] = QStringLiteral("08:00");
    s.times[1] = QStringLiteral("12:00");
    ASSERT_TRUE(sets.add(s));
    // The new set "5" is stored as "05" and listed after the fixed codes 00 and 01.
    EXPECT_EQ(zones->dayCodes(), (QStringList{QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("05")}));

    std::array<QString, 9> codes = weekdays(QStringLiteral("2")).days;
    // A blank code for the last day has no time set, so its row reads NotFoundText.
    codes[8] = QStringLiteral("");
    const auto rows = TTimeZones::panelRows(codes, cache);
    EXPECT_EQ(rows[0].caption, QStringLiteral("Sunday"));
    EXPECT_EQ(rows[0].description, QStringLiteral("00:00 to 00:00, 00:00 to 00:00, 00:00 to 00:00"));
    EXPECT_EQ(rows[1].code, QStringLiteral("05"));
    EXPECT_EQ(rows[1].description, QStringLiteral("08:00 to 12:00, 00:00 to 00:00, 00:00 to 00:00"));
    EXPECT_EQ(rows[7].caption, QStringLiteral("Holiday I"));
    EXPECT_EQ(rows[8].description, TTimeSetCache::NotFoundText);
}

GV_ON_BOTH_ENGINES(TimeZoneRules);

}  // namespace
}  // namespace gv::config::test
