/*
 * Tests month rows that are built for one card holder and then filled from that holder's day rows.
 * newMonthRow starts every count at "00" and both totals at "000:00". addDaysToMonth takes the day
 * rows of the row's month and adds their status flags to eight counters and their durations to the
 * worked and overtime totals. It adds to whatever the row already holds and returns the number of
 * days it took. The last test feeds the same days as raw UTF-8 texts to addDayTexts and requires
 * the same totals that addDays gives for rows.
 */
#include "attendance/Calendar.h"
#include "attendance/DayRowUpdates.h"
#include "attendance/MonthlyTotals.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace gv::attendance;

namespace {

// newMonthRow copies this holder's name and builds its key columns from the card number and the
// "EDP" value.
const CardHolder Ann{"000123", "Ann Example", "S-42", "EDP", "SManager", "Default"};

// Fills only the columns the month totals read, always for Ann's card number.
DayRow day(const char* date, const char* status, const char* worked, const char* overtime)
{
    DayRow row;
    row.T_DATE = date;
    row.CARDNO = "000123";
    row.STATUS = status;
    row.WORKEDH = worked;
    row.OTH = overtime;
    return row;
}

}  // namespace

TEST(MonthlyTotals, NewMonthRow)
{
    const MonthRow row = newMonthRow("2004/03", Ann);
    EXPECT_EQ(row.T_MONTH, "2004/03");
    EXPECT_EQ(row.NAME, "Ann Example");
    for (const QString& count : {row.EICOUNT, row.EOCOUNT, row.LICOUNT, row.LOCOUNT, row.ICCOUNT, row.ABCOUNT,
                                 row.NWCOUNT, row.OTCOUNT})
        EXPECT_EQ(count, "00");
    EXPECT_EQ(row.TOTALWH, "000:00");
    EXPECT_EQ(row.TOTALOT, "000:00");
    EXPECT_TRUE(row.MISC1.isEmpty());
    // The key columns are concatenations: the "EDP" value plus the card, the card plus "EDP", and
    // the month plus the card.
    EXPECT_EQ(row.IFIELD, "EDP000123");
    EXPECT_EQ(row.ICFIELD, "000123EDP");
    EXPECT_EQ(row.IDFIELD, "2004/03000123");
}

TEST(MonthlyTotals, CountsAndTotalsOfTheMonthsDays)
{
    // The first eight status characters map in order to EI, EO, LI, LO, IC, AB, NW and OT, and
    // each '1' adds one. Position 0 is set on the 1st, 2nd and 8th, which gives EICOUNT "03".
    // Worked time is 9:30+9:30+7:00, which is 26:00; overtime is 45+5, which is 50 minutes.
    const std::vector<DayRow> days = {
        day("2004/03/01", "1001000100", "09:30", "00:45"),
        day("2004/03/02", "1001000100", "09:30", "00:05"),
        day("2004/03/03", "0110000000", "07:00", "00:00"),
        day("2004/03/04", "0000010010", "00:00", "00:00"),
        day("2004/03/07", "0000001000", "00:00", "00:00"),
        day("2004/03/08", "1000100000", "garbage", ""),      // unreadable durations add nothing
        day("2004/04/01", "1001000100", "09:30", "01:00"),   // another month
    };
    MonthRow row = newMonthRow("2004/03", Ann);
    // Six March rows are taken; the April row is neither counted nor added.
    EXPECT_EQ(addDaysToMonth(row, days), 6);
    struct Case { const char* column; QString value; const char* expected; };
    const Case cases[] = {
        {"EICOUNT", row.EICOUNT, "03"}, {"EOCOUNT", row.EOCOUNT, "01"}, {"LICOUNT", row.LICOUNT, "01"},
        {"LOCOUNT", row.LOCOUNT, "02"}, {"ICCOUNT", row.ICCOUNT, "01"}, {"ABCOUNT", row.ABCOUNT, "01"},
        {"NWCOUNT", row.NWCOUNT, "01"}, {"OTCOUNT", row.OTCOUNT, "02"},
        {"TOTALWH", row.TOTALWH, "026:00"}, {"TOTALOT", row.TOTALOT, "000:50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.column;
}

// The existing texts are parsed and then added to: 99:45 plus 0:30 gives "100:15", and count 09
// plus 1 gives "10".
TEST(MonthlyTotals, AddsToWhatTheRowHolds)
{
    MonthRow row = newMonthRow("2004/03", Ann);
    row.TOTALWH = "099:45";
    row.ABCOUNT = "09";
    const std::vector<DayRow> days = {day("2004/03/01", "0000010000", "00:30", "00:00")};
    EXPECT_EQ(addDaysToMonth(row, days), 1);
    EXPECT_EQ(row.TOTALWH, "100:15");
    EXPECT_EQ(row.ABCOUNT, "10");

    MonthRow empty = newMonthRow("2004/05", Ann);
    // A month with none of the rows returns 0 and leaves the totals as they were.
    EXPECT_EQ(addDaysToMonth(empty, days), 0);
    EXPECT_EQ(empty.TOTALWH, "000:00");
}

// A whole February of a card holder on the seed shift who never swiped:
// every Sunday is non-working, every other day absent.
TEST(MonthlyTotals, FebruaryInLeapAndCommonYears)
{
    // Absent days are the month's days minus its non-working days: 29−5=24 and 28−4=24 for the
    // first three cases, and 29−4=25 for 2000.
    struct Case { const char* month; const char* absent; const char* nonWorking; int days; };
    const Case cases[] = {
        {"2004/02", "24", "05", 29}, {"2003/02", "24", "04", 28}, {"2100/02", "24", "04", 28}, {"2000/02", "25", "04", 29},
    };
    // The only shift is the seed and there are no holiday lists, so only the seed's closed days
    // count as non-working.
    const ShiftTable shifts({defaultShiftSeed()});
    for (const Case& c : cases) {
        const std::optional<DayRange> range = parseMonthRequest(QString::fromLatin1(c.month));
        ASSERT_TRUE(range);
        std::vector<DayRow> rows;
        for (const QDate& d : range->days())
            rows.push_back(newDayRow(d, Ann, shifts, HolidayLists(), false));
        MonthRow month = newMonthRow(c.month, Ann);
        EXPECT_EQ(addDaysToMonth(month, rows), c.days) << c.month;
        EXPECT_EQ(month.ABCOUNT, c.absent) << c.month;
        EXPECT_EQ(month.NWCOUNT, c.nonWorking) << c.month;
    }
}

// Day rows as a scan hands them over (UTF-8 texts) add up as the rows do,
// also where a text is not plain ASCII and positions count characters.
TEST(MonthlyTotals, DayTextsAddUpLikeDayRows)
{
    struct Case { const char* date; const char* status; const char* worked; const char* overtime; };
    // Status positions count characters, not bytes. The "é…" row sets positions 1 and 7, "1" sets
    // only position 0, and "2004/03é" still matches the month because its first seven characters
    // are "2004/03". That gives 8 days read and counts {3,3,1,1,1,1,0,3}.
    const Case cases[] = {
        {"2004/03/01", "1001000100", "09:30", "00:45"},
        {"2004/03/02", "0110000000", "07:00", "00:00"},
        {"2004/03/03", "é1000001", "08:00", "00:10"},      // position 2 is the "1", not byte 3
        {"2004/03/04", "1000100000", "8:30", "08:60"},       // unreadable durations add nothing
        {"2004/03/05", "0000010000", "0é:30", "01:0é"},
        {"2004/03/06", "00000001", "", "00:20"},
        {"2004/03/07", "1", "10:00", "00:00"},             // a short status sets what it has
        {"2004/04/01", "1001000100", "09:30", "01:00"},      // another month
        {"2004/0", "1001000100", "09:30", "01:00"},          // too short to be of the month
        {"2004/03é", "0100000000", "01:00", "00:00"},
    };
    std::vector<DayRow> rows;
    MonthTotals fromTexts;
    for (const Case& c : cases) {
        rows.push_back(day(c.date, "", "", ""));
        rows.back().STATUS = QString::fromUtf8(c.status);
        rows.back().WORKEDH = QString::fromUtf8(c.worked);
        rows.back().OTH = QString::fromUtf8(c.overtime);
        rows.back().T_DATE = QString::fromUtf8(c.date);
        addDayTexts(fromTexts, "2004/03", c.date, c.status, c.worked, c.overtime);
    }
    MonthTotals fromRows;
    // Rows built from the same texts must agree with the text path in every counter and total.
    addDays(fromRows, "2004/03", rows);

    const std::array<int, 8> counts{3, 3, 1, 1, 1, 1, 0, 3};
    EXPECT_EQ(fromTexts.counts, counts);
    EXPECT_EQ(fromTexts.daysRead, 8);
    // Only readable durations add: 9:30, 7:00, 8:00, 10:00 and 1:00. "8:30" and "0é:30" add
    // nothing, and an empty text adds nothing.
    EXPECT_EQ(fromTexts.workedMinutes, 9 * 60 + 30 + 7 * 60 + 8 * 60 + 10 * 60 + 60);
    EXPECT_EQ(fromTexts.overtimeMinutes, 45 + 10 + 20);
    EXPECT_EQ(fromTexts.counts, fromRows.counts);
    EXPECT_EQ(fromTexts.daysRead, fromRows.daysRead);
    EXPECT_EQ(fromTexts.workedMinutes, fromRows.workedMinutes);
    EXPECT_EQ(fromTexts.overtimeMinutes, fromRows.overtimeMinutes);
}
