/*
 * Checks edge cases of the daily and monthly rebuild jobs on both database engines. The cases are
 * capture mode 1, where entry and exit codes fill the in and out times separately; a reversed
 * range and an early abort, both of which leave stored rows alone; a record dated another day; and
 * a daily file that cannot be read. Requests are written as the payload text that
 * `parseDailyRequest` reads.
 */
#include "RebuildFixture.h"

#include "attendance/rebuild/DailyRebuildJob.h"
#include "attendance/rebuild/MonthlyRebuildJob.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "common/Dbf.h"
#include "common/model/DailyFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace gv::attendance::rebuild::test {

namespace {

DailyRequest request(const char* payload)
{
    // The payload is the from date and the to date as YYYYMMDD, followed by the capture mode
    // digit; "20040308200403081" is 8 to 8 March in mode 1. The result is dereferenced unchecked,
    // so every payload here must parse.
    return *parseDailyRequest(QString::fromLatin1(payload));
}

DayRow oldRow(const char* date, const char* card, const char* statstr)
{
    DayRow row;
    row.T_DATE = date;
    row.CARDNO = card;
    row.STATUS = "0000010000";
    // The same status text the jobs test uses for an absent row. The STATSTR given here shows
    // whether a job rewrote the row.
    row.STATSTR = statstr;
    row.fillKeys();
    row.copyFlags();
    return row;
}

}  // namespace

using RebuildEdgeTest = RebuildTest;

// Mode 1: entries give the in time, exits the out time.
TEST_P(RebuildEdgeTest, InAndOutReaderModeKeepsEntriesAndExitsApart)
{
    addCardHolder("100001", "Ann", "ADMIN", "");
    addCardHolder("100002", "Bob", "ADMIN", "");
    writeDailyFile(QDate(2004, 3, 8), {
                                          {"2004/03/08", "16:00:00", "Ci", "100001"},
                                          {"2004/03/08", "17:10:00", "Ci", "100001"},
                                          {"2004/03/08", "09:00:00", "C0", "100002"},
                                          {"2004/03/08", "08:20:00", "C0", "100002"},
                                          {"2004/03/08", "12:00:00", "Ci", "100002"},
                                      });
    RebuildProgress progress;
    std::atomic<bool> abort{false};
    // Card 100001 swiped only exits, so it has no in time and its latest exit, 17:10, is the out
    // time. Card 100002's earliest entry, 08:20, is the in time although it comes later in the
    // file. Its Ci at 12:00 is the out time, and 08:20 to 12:00 is 03:40 worked.
    runDailyJob(db(), request("20040308200403081"), logFolder(), progress, abort);
    const std::vector<DayRow> rows = dayRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].TIMEIN, "00:00");
    EXPECT_EQ(rows[0].TIMEOUT, "17:10");
    EXPECT_EQ(rows[0].STATSTR, "I/Complete+Late Out");
    EXPECT_EQ(rows[1].TIMEIN, "08:20");
    EXPECT_EQ(rows[1].TIMEOUT, "12:00");
    EXPECT_EQ(rows[1].STATSTR, "Early In+Early Out");
    EXPECT_EQ(rows[1].WORKEDH, "03:40");
}

// A range whose from day is after its to day changes nothing; an abort
// before the first day leaves every old row in place.
TEST_P(RebuildEdgeTest, EmptyRangeAndAbortLeaveOldRows)
{
    addCardHolder("100001", "Ann", "ADMIN", "");
    addDayRow(oldRow("2004/03/08", "100001", "Old"));
    addDayRow(oldRow("2004/03/09", "100001", "Old"));
    RebuildProgress progress;
    std::atomic<bool> abort{false};

    // From 9 March to 8 March, so no day is done and no row is deleted or written.
    DailyJobResult r = runDailyJob(db(), request("20040309200403080"), logFolder(), progress, abort);
    EXPECT_EQ(r.rowsDeleted + r.rowsWritten + r.daysDone, 0);

    // With the abort set before the job starts, it reports aborted and neither old row is deleted.
    abort = true;
    r = runDailyJob(db(), request("20040308200403090"), logFolder(), progress, abort);
    EXPECT_TRUE(r.aborted);
    const std::vector<DayRow> rows = dayRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].STATSTR, "Old");
    EXPECT_EQ(rows[1].STATSTR, "Old");

    // The monthly job under the same abort writes no month rows.
    const MonthlyJobResult m = runMonthlyJob(db(), "2004/03", progress, abort);
    EXPECT_TRUE(m.aborted);
    EXPECT_TRUE(monthRows().empty());
}

// A record filed under another day updates the row of its own date; an
// unreadable daily file fails the job after the days before it are done.
TEST_P(RebuildEdgeTest, RecordOfAnotherDateAndUnreadableFile)
{
    addCardHolder("100001", "Ann", "ADMIN", "");
    addDayRow(oldRow("2004/03/05", "100001", "Absent"));  // outside the range
    writeDailyFile(QDate(2004, 3, 8), {
                                          {"2004/03/08", "08:00:00", "C0", "100001"},
                                          {"2004/03/05", "09:00:00", "C0", "100001"},
                                      });
    RebuildProgress progress;
    std::atomic<bool> abort{false};
    // The range is 8 March only, yet the record dated 5 March re-evaluates the stored 5 March row
    // with a 09:00 in time.
    runDailyJob(db(), request("20040308200403080"), logFolder(), progress, abort);
    std::vector<DayRow> rows = dayRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].T_DATE, "2004/03/05");
    EXPECT_EQ(rows[0].TIMEIN, "09:00");
    EXPECT_EQ(rows[0].STATSTR, "I/Complete+Late In");
    EXPECT_EQ(rows[1].TIMEIN, "08:00");

    // The range covers 9 to 11 March. The 9th has no file and still gets Ann's row, and the
    // garbage file for the 10th throws.
    QFile garbage(store::dailyFilePath(logFolder(), QDate(2004, 3, 10)));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a table at all");
    garbage.close();
    EXPECT_THROW(runDailyJob(db(), request("20040309200403110"), logFolder(), progress, abort), dbf::DbfError);
    rows = dayRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].T_DATE, "2004/03/09");  // done before the bad file; 10 and 11 not touched
}

GV_ON_BOTH_ENGINES(RebuildEdgeTest);

}  // namespace gv::attendance::rebuild::test
