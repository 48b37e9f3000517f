/*
 * Tests THolidays, a holiday date list bound to either the Holiday1 or the Holiday2 table, each
 * with its own caption and send operation. Dates are stored as MMDD keys; a send holds the dates
 * in order, joined and padded with zeros to 120 characters, which is room for 30 dates. Thirty
 * rows fill the list. The list records whether an add or a delete took place, and close offers to
 * send only then.
 */
#include "config/tests/ScheduleFixture.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/Holidays.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;

class HolidayList : public ScheduleTest {};

TEST_P(HolidayList, DatesAreSentInOrderPaddedTo120)
{
    THolidays list(*module, boxes, sendData, ClientTable::Holiday1);
    EXPECT_EQ(list.caption(), QStringLiteral("Holiday Type I"));
    // These two adds have no Yes queued, so they store without sending. Only the third add,
    // answered Yes, queues the one job that carries all three dates.
    ASSERT_TRUE(list.add(12, 25, QStringLiteral("Christmas")));
    ASSERT_TRUE(list.add(1, 1, QStringLiteral("New Year")));
    boxes.answerNext(true);
    ASSERT_TRUE(list.add(5, 1, QStringLiteral("Labour")));
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, download::SendOp::AllHolidayOne);
    // The three dates sort to 0101, 0501, 1225, which is 12 characters; 27 empty slots of 4 zeros
    // bring the total to 120.
    const QString expected = QStringLiteral("010105011225") + QString(27 * 4, u'0');
    ASSERT_EQ(expected.size(), 120);
    // One identical payload is expected for each of the fixture's two controllers.
    EXPECT_EQ(payloads(sendData.jobs[0]), QStringList(2, expected));
}

TEST_P(HolidayList, TypeTwoGoesWithItsOwnOperationAndTable)
{
    THolidays one(*module, boxes, sendData, ClientTable::Holiday1);
    THolidays two(*module, boxes, sendData, ClientTable::Holiday2);
    ASSERT_TRUE(one.add(1, 1, QString()));
    boxes.answerNext(true);
    ASSERT_TRUE(two.add(8, 9, QStringLiteral("National")));
    EXPECT_EQ(two.caption(), QStringLiteral("Holiday Type II"));
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, download::SendOp::AllHolidayTwo);
    // Only type two's date goes out, because type one's date lives in the other table.
    EXPECT_EQ(payloads(sendData.jobs[0]).value(0), QStringLiteral("0809") + QString(116, u'0'));
}

TEST_P(HolidayList, ThirtyFirstDateAndDuplicatesAreRefused)
{
    THolidays list(*module, boxes, sendData, ClientTable::Holiday1);
    ASSERT_TRUE(list.add(3, 3, QStringLiteral("a")));
    boxes.clear();
    EXPECT_FALSE(list.add(3, 3, QStringLiteral("again")));
    EXPECT_EQ(boxTexts(), QStringList{THolidays::ExistsText});
    // One existing row plus 29 more makes 30, the limit. After that, both mayAdd and add show
    // FullText.
    for (int d = 1; d <= 29; ++d)
        ASSERT_TRUE(list.add(6, d, QString()));
    boxes.clear();
    EXPECT_FALSE(list.mayAdd());
    EXPECT_FALSE(list.add(7, 1, QString()));
    EXPECT_EQ(boxTexts(), (QStringList{THolidays::FullText, THolidays::FullText}));
    EXPECT_EQ(module->table(ClientTable::Holiday1).recordCount(), 30);
}

TEST_P(HolidayList, ClosingAsksOnlyAfterAddOrDelete)
{
    struct Case {
        const char* what;
        std::function<void(THolidays&, gv::test::RecordingMessageBoxes&)> act;
        bool asks;
    };
    // A description-only edit does not count as a change. A delete left unanswered counts as No,
    // so it removes nothing and marks nothing.
    const std::vector<Case> cases{
        {"description only",
         [](THolidays& l, auto&) { ASSERT_TRUE(l.modifyDescription(QStringLiteral("0404"), QStringLiteral("x"))); },
         false},
        {"add", [](THolidays& l, auto&) { ASSERT_TRUE(l.add(9, 9, QString())); }, true},
        {"delete",
         [](THolidays& l, auto& b) {
             b.answerNext(true);
             ASSERT_TRUE(l.remove(QStringLiteral("0404")));
         },
         true},
        {"delete answered No", [](THolidays& l, auto&) { EXPECT_FALSE(l.remove(QStringLiteral("0404"))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a single "0404" row, a fresh job list, a new box recorder and a
        // new list, so no flag or answer carries over between cases.
        module->table(ClientTable::Holiday1).emptyTable();
        addRow(ClientTable::Holiday1, {{"T_DATE", "0404"}, {"T_DESC", "Spring"}});
        sendData.jobs.clear();
        gv::test::RecordingMessageBoxes caseBoxes;
        THolidays list(*module, caseBoxes, sendData, ClientTable::Holiday1);
        c.act(list, caseBoxes);
        EXPECT_EQ(list.changed(), c.asks);
        caseBoxes.clear();
        caseBoxes.answerNext(true);
        // Close is answered Yes. It shows its question and queues a job only when the list was
        // changed.
        list.close();
        EXPECT_EQ(caseBoxes.shown().size(), c.asks ? 1u : 0u);
        if (c.asks)
            EXPECT_EQ(caseBoxes.last().text, THolidays::CloseSendText);
        EXPECT_EQ(sendData.jobs.size(), c.asks ? 1u : 0u);
    }
}

TEST_P(HolidayList, DescriptionChangeKeepsTheDate)
{
    addRow(ClientTable::Holiday2, {{"T_DATE", "1001"}, {"T_DESC", "Old"}});
    THolidays list(*module, boxes, sendData, ClientTable::Holiday2);
    ASSERT_EQ(list.descriptionOf(QStringLiteral("1001")), QStringLiteral("Old"));
    ASSERT_TRUE(list.modifyDescription(QStringLiteral("1001"), QString(50, u'n')));
    // A 50-character description is cut to 30 when stored.
    EXPECT_EQ(list.descriptionOf(QStringLiteral("1001")), QString(30, u'n'));
    EXPECT_EQ(list.dates(), QStringList{QStringLiteral("1001")});
    EXPECT_FALSE(list.descriptionOf(QStringLiteral("1002")).has_value());
    // Dates outside month 1-12 and day 1-31 never reach the table.
    for (auto [m, d] : {std::pair{0, 1}, std::pair{13, 1}, std::pair{1, 0}, std::pair{1, 32}})
        EXPECT_FALSE(list.add(m, d, QString()));
    EXPECT_EQ(list.dates(), QStringList{QStringLiteral("1001")});
}

GV_ON_BOTH_ENGINES(HolidayList);

}  // namespace
}  // namespace gv::config::test
