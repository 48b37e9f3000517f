/*
 * Tests the time set editor together with the cache that describes sets, and the TimeSetInterval
 * rule. The fixture builds the cache first and hands the editor a pointer to it, so adds and
 * deletes show up in the cache's descriptions. A set has six times forming three start/end pairs,
 * stored as HHMM fields START01 to END03 under a two-digit code. Sets 00 and 01 are fixed. Each
 * send job carries one line per controller in name order: a 12-character padded name, four more
 * characters, the code, then 24 time digits.
 */
#include "config/tests/ScheduleFixture.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetCache.h"
#include "config/TimeSets.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;

// Two working ranges, 08:00-12:00 and 13:00-17:00, with the third pair left at 00:00-00:00.
TimeSetInput officeHours(const QString& code)
{
    TimeSetInput in;
    in.code = code;
    in.description = QStringLiteral("Office");
    in.times = {QStringLiteral("08:00"), QStringLiteral("12:00"), QStringLiteral("13:00"),
                QStringLiteral("17:00"), QStringLiteral("00:00"), QStringLiteral("00:00")};
    return in;
}

class TimeSetRules : public ScheduleTest {
protected:
    void SetUp() override
    {
        ScheduleTest::SetUp();
        if (IsSkipped())
            return;
        cache = std::make_unique<TTimeSetCache>(*module);
        // The editor gets a pointer it does not own. sets is declared after cache, so it is
        // destroyed first.
        sets = std::make_unique<TTimeSets>(*module, boxes, sendData, cache.get());
    }

    std::unique_ptr<TTimeSetCache> cache;
    std::unique_ptr<TTimeSets> sets;
};

TEST_P(TimeSetRules, AddedSetIsStoredAndSentToEveryController)
{
    boxes.answerNext(true);
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("5"))));
    db::Table& t = module->table(ClientTable::TimeSet);
    ASSERT_TRUE(t.findKey({QStringLiteral("05")}));
    EXPECT_EQ(t.fieldText(QStringLiteral("START02")), QStringLiteral("1300"));
    EXPECT_EQ(t.fieldText(QStringLiteral("END02")), QStringLiteral("1700"));
    EXPECT_EQ(boxTexts(), QStringList{TTimeSets::AddSendText});

    ASSERT_EQ(sendData.jobs.size(), 1u);
    const download::SendJob& job = sendData.jobs[0];
    EXPECT_EQ(job.operation, download::SendOp::AllTimeSet);
    // Controllers in name order, each with its prefix.
    EXPECT_EQ(job.lines, (QStringList{QStringLiteral("BACK        011205080012001300170000000000"),
                                      QStringLiteral("FRONT       000305080012001300170000000000")}));
    // describe accepts the unpadded "5" and finds set "05".
    EXPECT_EQ(cache->describe(QStringLiteral("5")), QStringLiteral("08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00"));
}

TEST_P(TimeSetRules, AnsweringNoStoresWithoutSending)
{
    // No Yes is queued, so the send question counts as No: the row is stored and no job is queued.
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("7"))));
    EXPECT_TRUE(module->table(ClientTable::TimeSet).findKey({QStringLiteral("07")}));
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(TimeSetRules, RefusalsLeaveTheTableAlone)
{
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("5"))));
    boxes.clear();
    const int rows = module->table(ClientTable::TimeSet).recordCount();
    struct Case {
        const char* what;
        std::function<bool()> act;
        QString text;
    };
    // " " counts as blank and "5" pads to the existing "05". Neither fixed set may be modified or
    // deleted, and an empty code finds no record.
    const std::vector<Case> cases{
        {"blank code", [&] { return sets->add(officeHours(QStringLiteral(" "))); }, TTimeSets::BlankCodeText},
        {"existing code", [&] { return sets->add(officeHours(QStringLiteral("5"))); },
         QStringLiteral("[05 ] already exist in the list!")},
        {"modify 00", [&] { return sets->beginModify(QStringLiteral("00")).has_value(); },
         TTimeSets::FixedChangeText},
        {"modify 01", [&] { return sets->modify(officeHours(QStringLiteral("01"))); }, TTimeSets::FixedChangeText},
        {"delete 00", [&] { return sets->remove(QStringLiteral("00")); }, TTimeSets::FixedDeleteText},
        {"delete 01", [&] { return sets->remove(QStringLiteral("01")); }, TTimeSets::FixedDeleteText},
        {"modify nothing", [&] { return sets->beginModify(QString()).has_value(); }, TTimeSets::NoRecordText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_FALSE(c.act());
        EXPECT_EQ(boxTexts(), QStringList{c.text});
    }
    EXPECT_EQ(module->table(ClientTable::TimeSet).recordCount(), rows);
    db::Table& t = module->table(ClientTable::TimeSet);
    ASSERT_TRUE(t.findKey({QStringLiteral("01")}));
    // Seeded set 01 still ends its first range at 23:59.
    EXPECT_EQ(t.fieldText(QStringLiteral("END01")), QStringLiteral("2359"));
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(TimeSetRules, EmptyListRefusesModifyAndDelete)
{
    module->table(ClientTable::TimeSet).emptyTable();
    // On an empty table, both modify and delete stop at NoRecordText before any other check.
    EXPECT_FALSE(sets->beginModify(QStringLiteral("05")).has_value());
    EXPECT_FALSE(sets->remove(QStringLiteral("05")));
    EXPECT_EQ(boxTexts(), (QStringList{TTimeSets::NoRecordText, TTimeSets::NoRecordText}));
}

TEST_P(TimeSetRules, ModifyRewritesTheRowAndAsksToUpdate)
{
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("5"))));
    const auto in = sets->beginModify(QStringLiteral("05"));
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->times[1], QStringLiteral("12:00"));
    EXPECT_EQ(in->description, QStringLiteral("Office"));
    TimeSetInput changed = *in;
    changed.description = QString(40, u'x');  // longer than the entry field
    changed.times[4] = QStringLiteral("18:00");
    changed.times[5] = QStringLiteral("22:30");
    boxes.clear();
    boxes.answerNext(true);
    ASSERT_TRUE(sets->modify(changed));
    EXPECT_EQ(boxTexts(), QStringList{TTimeSets::UpdateSendText});
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // Payload is "05" followed by 0800 1200 1300 1700 1800 2230.
    EXPECT_EQ(payloads(sendData.jobs[0]),
              QStringList(2, QStringLiteral("05080012001300170018002230")));
    db::Table& t = module->table(ClientTable::TimeSet);
    ASSERT_TRUE(t.findKey({QStringLiteral("05")}));
    // The 40-character description is stored cut to 30.
    EXPECT_EQ(t.fieldText(QStringLiteral("T_DESC")).trimmed(), QString(30, u'x'));
}

TEST_P(TimeSetRules, DeleteSendsZeroLineAndCacheForgetsTheSet)
{
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("5"))));
    ASSERT_EQ(cache->describe(QStringLiteral("05")),
              QStringLiteral("08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00"));
    // Answered No, the delete is refused and the row stays.
    boxes.answerNext(false);
    EXPECT_FALSE(sets->remove(QStringLiteral("05")));
    EXPECT_TRUE(module->table(ClientTable::TimeSet).findKey({QStringLiteral("05")}));

    boxes.answerNext(true);
    ASSERT_TRUE(sets->remove(QStringLiteral("05")));
    EXPECT_FALSE(module->table(ClientTable::TimeSet).findKey({QStringLiteral("05")}));
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, download::SendOp::AllTimeSet);
    // The deleted set is sent as its code followed by 24 zeros.
    EXPECT_EQ(payloads(sendData.jobs[0]), QStringList(2, QStringLiteral("05") + QString(24, u'0')));
    // After a delete the cache reports all-zero times for the code, not NotFoundText.
    EXPECT_EQ(cache->describe(QStringLiteral("05")),
              QStringLiteral("00:00 to 00:00, 00:00 to 00:00, 00:00 to 00:00"));
}

TEST_P(TimeSetRules, NoControllerMeansNothingSent)
{
    // With no controllers, the send question is still asked, then "No active controller!" is shown
    // and no job is queued.
    module->table(ClientTable::Controller).emptyTable();
    boxes.answerNext(true);
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("9"))));
    EXPECT_TRUE(sendData.jobs.empty());
    EXPECT_EQ(boxTexts(), (QStringList{TTimeSets::AddSendText, QStringLiteral("No active controller!")}));
}

TEST_P(TimeSetRules, CacheDescriptions)
{
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("12"))));
    const QString never = QStringLiteral("00:00 to 00:00, 00:00 to 00:00, 00:00 to 00:00");
    // Blank, non-numeric, negative, 100 or above, and overflowing codes are not found. Surrounding
    // spaces and leading zeros are accepted, so " 12 " and "0012" find set 12. A valid code with
    // no row, such as 44, reads as all-zero times.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral(""), TTimeSetCache::NotFoundText},
        {QStringLiteral("  "), TTimeSetCache::NotFoundText},
        {QStringLiteral("1a"), TTimeSetCache::NotFoundText},
        {QStringLiteral("-1"), TTimeSetCache::NotFoundText},
        {QStringLiteral("100"), TTimeSetCache::NotFoundText},
        {QStringLiteral("99999999999999999999"), TTimeSetCache::NotFoundText},
        {QStringLiteral("01"), QStringLiteral("00:00 to 23:59, 00:00 to 00:00, 00:00 to 00:00")},
        {QStringLiteral(" 12 "), QStringLiteral("08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00")},
        {QStringLiteral("0012"), QStringLiteral("08:00 to 12:00, 13:00 to 17:00, 00:00 to 00:00")},
        {QStringLiteral("44"), never},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(cache->describe(code), text);
    }
}

TEST_P(TimeSetRules, CacheKeepsTheLastLoadedTimesOfARowRemovedBehindItsBack)
{
    ASSERT_TRUE(sets->add(officeHours(QStringLiteral("20"))));
    ASSERT_TRUE(cache->describe(QStringLiteral("20")).startsWith(QStringLiteral("08:00")));
    db::Table& t = module->table(ClientTable::TimeSet);
    ASSERT_TRUE(t.findKey({QStringLiteral("20")}));
    t.remove();  // another client's delete
    // The cache does not reload from the table, so the removed row's times are still reported.
    EXPECT_TRUE(cache->describe(QStringLiteral("20")).startsWith(QStringLiteral("08:00")));
}

GV_ON_BOTH_ENGINES(TimeSetRules);

TEST(TimeSetIntervalRule, EndFollowsALaterStart)
{
    struct Step {
        const char* what;
        std::function<void(TimeSetInterval&)> change;
        QString start;
        QString end;
    };
    TimeSetInterval i = TimeSetInterval::fromFields(QStringLiteral("08:00"), QStringLiteral("17:00"));
    // Moving the start past the end drags the end up to it, and an end set before the start is
    // lifted to the start. Hours above 23 clamp to 23 and minutes above 59 clamp to 59, for
    // example 40 hours gives 23:45.
    const std::vector<Step> steps{
        {"start 18:00 after end 17:00", [](TimeSetInterval& x) { x.setFromHours(18); }, "18:00", "18:00"},
        {"end back to 17:00", [](TimeSetInterval& x) { x.setToHours(17); }, "18:00", "18:00"},
        {"start 08:00", [](TimeSetInterval& x) { x.setFromHours(8); }, "08:00", "18:00"},
        {"end 07:00 before start", [](TimeSetInterval& x) { x.setToHours(7); }, "08:00", "08:00"},
        {"end minutes 30", [](TimeSetInterval& x) { x.setToMinutes(30); }, "08:00", "08:30"},
        {"start minutes 45", [](TimeSetInterval& x) { x.setFromMinutes(45); }, "08:45", "08:45"},
        {"hours past 23", [](TimeSetInterval& x) { x.setToHours(40); }, "08:45", "23:45"},
        {"minutes past 59", [](TimeSetInterval& x) { x.setToMinutes(75); }, "08:45", "23:59"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(i);
        EXPECT_EQ(i.startText(), s.start);
        EXPECT_EQ(i.endText(), s.end);
    }
}

TEST(TimeSetIntervalRule, FieldsReadBlanksAsZeros)
{
    // Blanks read as zero, so " 7: 5" gives 7 and 5, and "  :  " gives 00:00.
    const TimeSetInterval i = TimeSetInterval::fromFields(QStringLiteral(" 7: 5"), QStringLiteral("  :  "));
    EXPECT_EQ(i.fromHours(), 7);
    EXPECT_EQ(i.fromMinutes(), 5);
    // An end before the start is lifted to it on loading.
    EXPECT_EQ(i.endText(), QStringLiteral("07:05"));
}

}  // namespace
}  // namespace gv::config::test
