/*
 * Tests of the card-user and leave imports on real tables, for each engine in the suite's
 * parameter set. They check the result's ok flag, written count and message lines; the rows
 * stored; that the bulk-import flag is off afterwards; the notice names sent; and the question and
 * error boxes shown.
 */
#include "client/import/tests/ImportFixture.h"
#include "client/import/ImportLines.h"
#include "common/db/Query.h"
#include "config/CardUsers.h"

#include <gtest/gtest.h>

namespace gv::client::import::test {
namespace {

using gv::MessageKind;

class CardUserImport : public ImportTest {};
class LeaveImport : public ImportTest {};

TEST_P(CardUserImport, NewStaffGetTheNextTemporaryCardAndKnownStaffAreUpdated)
{
    // E1 and E2 already exist, so the two new staff codes, S200 and S300, are expected to get E3
    // and E4.
    addCard("E1", "S001");
    addCard("E2", "S002");
    addCard("100100", "S100");
    // This drops the notices caused by addCard, so only the import's notice is checked.
    notifier.names.clear();
    const QString path = file("E20040309.txt", {userLine("S200", "Bo Tan", "07/11/1980", "A"),
                                                userLine("S100", "Cy Ng", "01/02/1975", "R", "F"),
                                                userLine("S300", "Di Ho", "", "S")});
    const ImportResult r = import->importCardUsers(path);
    EXPECT_TRUE(r.ok) << r.lines.join(u'\n').toStdString();
    // Three rows are written: two new temporary cards and one update of the known staff code S100.
    EXPECT_EQ(r.written, 3);

    db::Table& t = module->table(ClientTable::User);
    EXPECT_EQ(t.indexName(), "I_CARDNO");  // the data module's own order is back
    ASSERT_TRUE(t.findKey({"E3"}));
    EXPECT_EQ(t.fieldText("T_STAFFC"), "S200");
    EXPECT_EQ(t.fieldText("T_STAFFN"), "Bo Tan");
    // The expected access, floor access and PIN are the defaults a new imported card gets.
    EXPECT_EQ(t.fieldText("T_ACCESS"), "01");
    EXPECT_EQ(t.fieldText("T_FLRACC"), "01");
    EXPECT_EQ(t.fieldText("T_PIN"), "0000");
    // The line's "07/11/1980" is stored as "1980/11/07".
    EXPECT_EQ(t.fieldText("T_DOB"), "1980/11/07");
    EXPECT_EQ(t.fieldText("T_ACTIVE"), "Y");
    // The start date comes from the file name E20040309, and the end date is 18 years later,
    // 2022/03/09.
    EXPECT_EQ(t.fieldText("T_SDATE"), "2004/03/09");
    EXPECT_EQ(t.fieldText("T_EDATE"), "2022/03/09");
    ASSERT_TRUE(t.findKey({"E4"}));
    EXPECT_EQ(t.fieldText("T_STAFFC"), "S300");
    EXPECT_EQ(t.fieldText("T_DOB"), "");
    ASSERT_TRUE(t.findKey({"100100"}));
    EXPECT_EQ(t.fieldText("T_ACTIVE"), "N");  // status "R"
    EXPECT_EQ(t.fieldText("T_SEX"), "F");
    EXPECT_EQ(t.fieldText("T_STAFFN"), "Cy Ng");

    // One notice for the whole file, and the card editor takes the "E" cards.
    EXPECT_EQ(notifier.names, QStringList{"CUSERCS"});
    // The flag is off again once the import returns.
    EXPECT_FALSE(module->bulkImport());
    // "E" cards keep an editable card number and are not sendable until they get a real one.
    EXPECT_TRUE(config::TCardUsers::cardNoEditable("E3"));
    EXPECT_FALSE(config::TCardUsers::isSendable("E3"));
}

TEST_P(CardUserImport, ShortLinesAndImpossibleDatesAreRefusedAndTheRestImported)
{
    const QByteArray good = userLine("S200", "Bo Tan", "07/11/1980", "A");
    const QString path =
        file("E20040309.txt", {good.left(80), userLine("S201", "Ed Wu", "31/02/1980", "A"), "", good});
    const ImportResult r = import->importCardUsers(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.lines, (QStringList{"Line 1 rejected: line too short (80 of 105 characters)",
                                    "Line 2 rejected: impossible date of birth \"31/02/1980\""}));
    // Only the full good line is written, and it takes E1 because the table was empty.
    EXPECT_EQ(r.written, 1);
    db::Table& t = module->table(ClientTable::User);
    EXPECT_EQ(t.recordCount(), 1);
    ASSERT_TRUE(t.findKey({"E1"}));
    EXPECT_EQ(t.fieldText("T_STAFFC"), "S200");
    EXPECT_FALSE(module->bulkImport());
    // The notice is still sent when some lines were rejected.
    EXPECT_EQ(notifier.names, QStringList{"CUSERCS"});
}

TEST_P(CardUserImport, AMissingFileFailsWithoutTouchingTheFlagOrSendingANotice)
{
    // files.file gives the path without creating the file.
    const QString path = files.file("E20040309.txt");
    const ImportResult r = import->importCardUsers(path);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(boxes.count(MessageKind::Error), 1);
    EXPECT_EQ(boxes.last().text, "File " + path + " not exist !");
    EXPECT_FALSE(module->bulkImport());
    EXPECT_TRUE(notifier.names.isEmpty());
}

// 2004/03/05 is a Friday, 2004/03/08 the Monday after it.
struct LeaveCase {
    const char* name;
    bool saturdayWorks;
    // Empty means no holiday row is added.
    const char* holiday2;  // "MMDD" or ""
    QStringList expected;
};

TEST_P(LeaveImport, APostedLeaveCountsWorkingDaysOnly)
{
    const LeaveCase cases[] = {
        {"weekend not worked", false, "", {"2004/03/05", "2004/03/08"}},
        {"Saturday worked", true, "", {"2004/03/05", "2004/03/06", "2004/03/08"}},
        {"Monday a type II holiday", false, "0308", {"2004/03/05"}},
    };
    // Holiday2 is not opened by the fixture, so this test opens it.
    module->openTable(ClientTable::Holiday2);
    addCard("100100", "S100");
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's leave and holiday rows are removed so each case starts from empty
        // tables.
        db::Query(db(), "DELETE FROM CLEAVECS").execute();
        db::Query(db(), "DELETE FROM CHOL2").execute();
        // Saturday start and end times of "00:00" are what mark Saturday as not worked.
        db::Query sat(db(), "UPDATE CCTASET SET T_SATS = ?, T_SATE = ?");
        sat.bind(0, c.saturdayWorks ? "08:30" : "00:00");
        sat.bind(1, c.saturdayWorks ? "13:00" : "00:00");
        sat.execute();
        if (*c.holiday2)
            addRow(ClientTable::Holiday2, {{"T_DATE", c.holiday2}, {"T_DESC", "Test"}});
        const ImportResult r =
            import->importLeave(file("L20040309.txt", {leaveLine("S100", "05/03/2004", "08-03-2004")}));
        EXPECT_TRUE(r.ok) << r.lines.join(u'\n').toStdString();
        // Sunday 2004/03/07 never appears. Saturday appears only when worked, and a holiday on
        // Monday leaves only the Friday.
        EXPECT_EQ(leaveDates("100100"), c.expected);
    }
    db::Table& t = module->table(ClientTable::Leave);
    // After the last case only 2004/03/05 is stored, so the first row on I_MDATE is that row.
    t.setIndexName("I_MDATE");
    t.first();
    // T_INDEX is the card number followed by the date, and T_INDEX2 is the date followed by the
    // card number.
    EXPECT_EQ(t.fieldText("T_INDEX"), "100100" + QStringLiteral("2004/03/05"));
    EXPECT_EQ(t.fieldText("T_INDEX2"), QStringLiteral("2004/03/05") + "100100");
    EXPECT_EQ(t.fieldText("T_TYPE"), "AL");
    EXPECT_EQ(t.fieldText("T_PAID"), "Paid");
    EXPECT_EQ(t.fieldText("T_FULL"), "Full Day");
}

TEST_P(LeaveImport, AnyOtherActionRemovesTheDaysAndTemporaryCardsAreSkipped)
{
    addCard("100100", "S100");
    addCard("E1", "S101");
    // The first import posts the Friday and the Monday, giving the two rows the second import has
    // to remove.
    ASSERT_TRUE(import->importLeave(file("a.txt", {leaveLine("S100", "05/03/2004", "08/03/2004")})).ok);
    ASSERT_EQ(leaveDates("100100").size(), 2);
    notifier.names.clear();

    // Action "D" instead of "P" deletes the range. The S101 line maps to the temporary card E1,
    // which the import skips.
    const ImportResult r = import->importLeave(file("b.txt", {leaveLine("S100", "05/03/2004", "08/03/2004", "D"),
                                                              leaveLine("S101", "05/03/2004", "05/03/2004")}));
    EXPECT_TRUE(r.ok);
    // A skipped line is reported but does not make the result fail.
    EXPECT_EQ(r.lines, QStringList{"Line 2 skipped: E1 has no card number yet"});
    EXPECT_TRUE(leaveDates("100100").isEmpty());
    EXPECT_TRUE(leaveDates("E1").isEmpty());
    // One leave notice for the whole file.
    EXPECT_EQ(notifier.names, QStringList{"CLEAVECS"});
}

TEST_P(LeaveImport, BadLinesAreRefusedWithTheirReasonAndTheFlagIsAlwaysCleared)
{
    addCard("100100", "S100");
    const QByteArray good = leaveLine("S100", "05/03/2004", "05/03/2004");
    ImportResult r = import->importLeave(file("a.txt", {good.left(105), leaveLine("S100", "30/02/2004", "05/03/2004"),
                                                        leaveLine("S100", "05/03/2004", "5/3/2004"), good}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.lines, (QStringList{"Line 1 rejected: line too short (105 of 106 characters)",
                                    "Line 2 rejected: impossible first day \"30/02/2004\"",
                                    "Line 3 rejected: impossible last day \"5/3/2004\""}));
    EXPECT_EQ(leaveDates("100100"), QStringList{"2004/03/05"});
    // The flag is cleared even when lines were rejected.
    EXPECT_FALSE(module->bulkImport());

    // The last day before the first ends the import.
    r = import->importLeave(file("b.txt", {leaveLine("S100", "09/03/2004", "08/03/2004"), good}));
    EXPECT_FALSE(r.ok);
    // A last day before the first day stops the whole file with an error box, not a per-line
    // rejection.
    EXPECT_EQ(boxes.last().text, "Error in files at leave date !");
    EXPECT_FALSE(module->bulkImport());

    // An unknown staff code asks; No ends the import, Yes goes on.
    boxes.clear();
    r = import->importLeave(file("c.txt", {leaveLine("S999", "09/03/2004", "09/03/2004"),
                                           leaveLine("S100", "09/03/2004", "09/03/2004")}));
    // With no answer queued, the question counts as No, so the S100 line after it is not imported.
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(boxes.count(MessageKind::Ask), 1);
    EXPECT_EQ(boxes.last().title, "Invalid Staff Code");
    EXPECT_EQ(boxes.last().text, "The Staff Code S999 is invalid.\r\nDo you want to continue to import next record ?");
    EXPECT_FALSE(leaveDates("100100").contains("2004/03/09"));
    boxes.answerNext(true);
    // files.file reuses the c.txt written above without rewriting it.
    r = import->importLeave(files.file("c.txt"));
    EXPECT_TRUE(leaveDates("100100").contains("2004/03/09"));
    EXPECT_FALSE(module->bulkImport());
}

// The parameterised suites are instantiated through GV_ON_BOTH_ENGINES.
GV_ON_BOTH_ENGINES(CardUserImport);
GV_ON_BOTH_ENGINES(LeaveImport);

}  // namespace
}  // namespace gv::client::import::test
