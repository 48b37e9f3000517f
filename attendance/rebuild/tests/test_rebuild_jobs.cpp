/*
 * Runs the daily job over 7 to 9 March 2004 in capture mode 0, then the monthly job for March, and
 * checks every row both jobs write on both engines. `expectDays` matches rows by position, so the
 * expected table follows `dayRows`' order by date and card. It also checks the derived IAFIELD and
 * ICFIELD keys. The fixture mixes earlier rows that are replaced, authorised or outside the range
 * with a holiday, a leave mark, an invalid code, an unknown card, and a holder, E1, who gets a
 * month row but no day rows.
 */
#include "RebuildFixture.h"

#include "attendance/rebuild/DailyRebuildJob.h"
#include "attendance/rebuild/MonthlyRebuildJob.h"
#include "attendance/rebuild/RebuildProgress.h"

#include <gtest/gtest.h>

namespace gv::attendance::rebuild::test {

namespace {

DailyRequest request(const char* payload)
{
    // Payloads are the from date and to date as YYYYMMDD plus the mode digit, and they must parse.
    return *parseDailyRequest(QString::fromLatin1(payload));
}

struct ExpectedDay {
    const char* date;
    const char* card;
    const char* shift;
    const char* in;
    const char* out;
    const char* authorisedIn;
    const char* status;
    const char* statstr;
    const char* flags;
    const char* worked;
    const char* overtime;
};

void expectDays(const std::vector<DayRow>& rows, const std::vector<ExpectedDay>& expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DayRow& r = rows[i];
        const ExpectedDay& e = expected[i];
        SCOPED_TRACE(QStringLiteral("row %1: %2 %3").arg(i).arg(e.date, e.card).toStdString());
        EXPECT_EQ(r.T_DATE, e.date);
        EXPECT_EQ(r.CARDNO, e.card);
        EXPECT_EQ(r.T_SHIFT, e.shift);
        EXPECT_EQ(r.TIMEIN, e.in);
        EXPECT_EQ(r.TIMEOUT, e.out);
        EXPECT_EQ(r.ATIMEIN, e.authorisedIn);
        EXPECT_EQ(r.STATUS, e.status);
        EXPECT_EQ(r.STATSTR, e.statstr);
        EXPECT_EQ(flags(r), e.flags);
        EXPECT_EQ(r.WORKEDH, e.worked);
        EXPECT_EQ(r.OTH, e.overtime);
        // IAFIELD is the year and month of the date followed by the card, such as 2004/03100001.
        // ICFIELD is the card followed by the whole date.
        EXPECT_EQ(r.IAFIELD, QString::fromLatin1(e.date).left(7) + e.card);
        EXPECT_EQ(r.ICFIELD, QString::fromLatin1(e.card) + e.date);
    }
}

// A day row as an earlier rebuild left it.
DayRow earlierRow(const char* date, const char* card)
{
    DayRow row;
    row.T_DATE = date;
    row.CARDNO = card;
    row.T_SHIFT = "Default";
    row.STATUS = "0000010000";
    row.STATSTR = "Absent";
    row.fillKeys();
    row.copyFlags();
    return row;
}

}  // namespace

// Sunday 7, Monday 8 and the holiday Tuesday 9 March 2004, capture mode 0,
// then the month: every row of both tables.
TEST_P(RebuildTest, DailyRangeAndMonthEndToEnd)
{
    addCardHolder("100001", "Ann Example", "ADMIN", "");
    addCardHolder("100002", "Bob Example", "STORE", "Night");
    addCardHolder("E1", "Eve Imported", "STORE", "");
    addCardHolder("100003", "Cid Example", "ADMIN", "Default");
    addHoliday1("0309");
    addLeave("2004/03/08", "100003");

    // Earlier rows: one replaced, one with an operator's authorised times, one outside the range.
    addDayRow(earlierRow("2004/03/07", "100001"));
    DayRow authorised = earlierRow("2004/03/08", "100002");
    authorised.ATIMEIN = "08:30";
    authorised.ATIMEOUT = "17:00";
    authorised.REASONTIMEIN = "Traffic";
    addDayRow(authorised);
    addDayRow(earlierRow("2004/03/10", "100001"));

    writeDailyFile(QDate(2004, 3, 8), {
                                          {"2004/03/08", "08:30:00", "C0", "100001"},
                                          {"2004/03/08", "09:10:00", "C0", "100002", "Night"},
                                          {"2004/03/08", "09:00:00", "C1", "100003"},  // not a valid entry
                                          {"2004/03/08", "08:55:00", "C0", "100002", "Night"},
                                          {"2004/03/08", "07:00:00", "C0", "E1"},      // no day row
                                          {"2004/03/08", "07:00:00", "C0", "999999"},  // unknown card
                                          {"2004/03/08", "17:30:00", "C0", "100002", "Night"},
                                          {"2004/03/08", "18:00:00", "C0", "100001"},
                                      });
    writeDailyFile(QDate(2004, 3, 9), {
                                          {"2004/03/09", "10:00:00", "C0", "100001"},
                                          {"2004/03/09", "12:00:00", "C0", "100001"},
                                      });

    RebuildProgress progress;
    std::atomic<bool> abort{false};
    // "20040307200403090" requests 7 to 9 March in mode 0.
    const DailyJobResult daily = runDailyJob(db(), request("20040307200403090"), logFolder(), progress, abort);
    EXPECT_FALSE(daily.aborted);
    EXPECT_EQ(daily.daysDone, 3);
    // Nine rows are three cards over three days, with E1 getting none. The two deleted rows are
    // the earlier 7 and 8 March rows; the 10 March row lies outside the range.
    EXPECT_EQ(daily.rowsWritten, 9);
    EXPECT_EQ(daily.rowsDeleted, 2);

    // The status of a non-working day, which every card gets on Sunday 7 and on the holiday 9
    // March.
    const char* nw = "0000001000";
    // Ann's 08:30 to 18:00 gives 09:30 worked. Bob is evaluated from the authorised 08:30 to
    // 17:00, giving 08:30 worked, while his captured times stay the earliest and latest swipes.
    // Cid's C1 swipe is ignored, and his leave mark makes him On-Leave.
    expectDays(dayRows(),
               {
                   {"2004/03/07", "100001", "", "00:00", "00:00", "00:00", nw, "Non-Working day", "00000010", "00:00", "00:00"},
                   {"2004/03/07", "100002", "Night", "00:00", "00:00", "00:00", nw, "Non-Working day", "00000010", "00:00", "00:00"},
                   {"2004/03/07", "100003", "Default", "00:00", "00:00", "00:00", nw, "Non-Working day", "00000010", "00:00", "00:00"},
                   {"2004/03/08", "100001", "Default", "08:30", "18:00", "00:00", "1001000100", "Early In+Late Out(Good)+OT", "10010001", "09:30", "00:45"},
                   // Authorised times kept and evaluated; captured times as swiped.
                   {"2004/03/08", "100002", "Night", "08:55", "17:30", "08:30", "1001000000", "Early In+Late Out(Good)", "10010000", "08:30", "00:00"},
                   {"2004/03/08", "100003", "Default", "00:00", "00:00", "00:00", "0000010010", "On-Leave", "00000100", "00:00", "00:00"},
                   {"2004/03/09", "100001", "Default", "10:00", "12:00", "00:00", nw, "Non-Working day", "00000010", "02:00", "00:00"},
                   {"2004/03/09", "100002", "Night", "00:00", "00:00", "00:00", nw, "Non-Working day", "00000010", "00:00", "00:00"},
                   {"2004/03/09", "100003", "Default", "00:00", "00:00", "00:00", nw, "Non-Working day", "00000010", "00:00", "00:00"},
                   {"2004/03/10", "100001", "Default", "00:00", "00:00", "00:00", "0000010000", "Absent", "00000100", "00:00", "00:00"},
               });
    const std::vector<DayRow> rows = dayRows();
    // `rows[4]` is Bob's 8 March row, where the reason and authorised out time of the earlier row
    // survive the rebuild. `rows[3]` takes its name, staff code and department from CUSERCS.
    EXPECT_EQ(rows[4].REASONTIMEIN, "Traffic");
    EXPECT_EQ(rows[4].ATIMEOUT, "17:00");
    EXPECT_EQ(rows[3].NAME, "Ann Example");
    EXPECT_EQ(rows[3].STAFF, "S100001");
    EXPECT_EQ(rows[3].DEPT, "ADMIN");

    const MonthlyJobResult monthly = runMonthlyJob(db(), "2004/03", progress, abort);
    // Four month rows, one per card holder including E1, and three of them have day rows.
    EXPECT_EQ(monthly.rowsWritten, 4);
    EXPECT_EQ(monthly.rowsWithDays, 3);
    struct ExpectedMonth {
        const char* card;
        const char* counts;  // EI EO LI LO IC AB NW OT
        const char* worked;
        const char* overtime;
    } const expected[] = {
        {"100001", "01 00 00 01 00 01 02 01", "011:30", "000:45"},
        {"100002", "01 00 00 01 00 00 02 00", "008:30", "000:00"},
        {"100003", "00 00 00 00 00 01 02 00", "000:00", "000:00"},
        {"E1", "00 00 00 00 00 00 00 00", "000:00", "000:00"},
    };
    const std::vector<MonthRow> months = monthRows();
    ASSERT_EQ(months.size(), std::size(expected));
    for (std::size_t i = 0; i < months.size(); ++i) {
        const MonthRow& m = months[i];
        SCOPED_TRACE(expected[i].card);
        EXPECT_EQ(m.T_MONTH, "2004/03");
        EXPECT_EQ(m.CARDNO, expected[i].card);
        EXPECT_EQ(QStringList({m.EICOUNT, m.EOCOUNT, m.LICOUNT, m.LOCOUNT, m.ICCOUNT, m.ABCOUNT, m.NWCOUNT, m.OTCOUNT})
                      .join(u' '),
                  expected[i].counts);
        EXPECT_EQ(m.TOTALWH, expected[i].worked);
        EXPECT_EQ(m.TOTALOT, expected[i].overtime);
        EXPECT_EQ(m.IDFIELD, QStringLiteral("2004/03") + expected[i].card);
    }
    EXPECT_EQ(months[1].T_SHIFT, "Night");
    // IFIELD is the department followed by the card.
    EXPECT_EQ(months[0].IFIELD, "ADMIN100001");
}

GV_ON_BOTH_ENGINES(RebuildTest);

}  // namespace gv::attendance::rebuild::test
