/*
 * Tests building and updating the per-card day row. newDayRow creates the row as absent or
 * non-working, with its key columns. captureSwipes and applyCapture evaluate swipes into the row,
 * and finalizeDayRow sets the text of leave days. reevaluateDayRow recomputes the row from
 * authorised times, leaving recorded times and shift alone. The fixture has three shifts: the
 * default seed, HolWork with hours on the Hl1 holiday kind, and Closed with no working day. Its
 * holiday lists make 1 January 2007 a holiday in these cases. LeaveDays matching is checked at the
 * end.
 */
#include "attendance/DayRowUpdates.h"
#include "attendance/LeaveDays.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace gv::attendance;

namespace {

class DayRowsTest : public ::testing::Test {
protected:
    DayRowsTest()
    {
        // Copies the seed hours and adds 08:00 to 12:00 with no minimum on Hl1, so among the three
        // shifts only this one works on that holiday.
        ShiftRow holidayWork{"HolWork", "works on holidays", defaultShiftSeed().hours};
        holidayWork.hours[DayKind::Hl1] = {"08:00", "12:00", "00:00"};
        ShiftRow closed = newShiftRow("Closed");
        // Clearing every DayHours leaves a shift with no working day.
        for (DayHours& d : closed.hours.days)
            d = DayHours{};
        shifts = ShiftTable({defaultShiftSeed(), holidayWork, closed});
    }

    static CardHolder holder(const QString& shift)
    {
        return {"000123", "Ann Example", "S-42", "EDP", "SManager", shift};
    }

    // Starts empty and is replaced in the constructor body once the rows are built.
    ShiftTable shifts{{}};
    HolidayLists holidays = HolidayLists::fromRows({"0101"}, {"0501"});
    const QDate monday{2004, 3, 1};
    const QDate sunday{2004, 3, 7};
    const QDate newYear{2007, 1, 1};  // a Monday
};

}  // namespace

TEST_F(DayRowsTest, NewRowColumnsAndKeys)
{
    // The padded card number is trimmed. The key columns join date and card in both orders, month
    // and card, and staff and date in both orders. For example, "2004/03/01" followed by "000123"
    // gives IFIELD "2004/03/01000123".
    const DayRow row = newDayRow(monday, {" 000123 ", "Ann Example", "S-42", "EDP", "SManager", "Default"}, shifts,
                                 holidays, false);
    EXPECT_EQ(row.T_DATE, "2004/03/01");
    EXPECT_EQ(row.CARDNO, "000123");
    EXPECT_EQ(row.STAFF, "S-42");
    EXPECT_EQ(row.T_SHIFT, "Default");
    EXPECT_EQ(row.TIMEIN, "00:00");
    EXPECT_EQ(row.ATIMEOUT, "00:00");
    EXPECT_EQ(row.WORKEDH, "00:00");
    EXPECT_EQ(row.IFIELD, "2004/03/01000123");
    EXPECT_EQ(row.ICFIELD, "0001232004/03/01");
    EXPECT_EQ(row.IDFIELD, row.IFIELD);
    EXPECT_EQ(row.IAFIELD, "2004/03000123");
    EXPECT_EQ(row.ISDFIELD, "S-422004/03/01");
    EXPECT_EQ(row.IDSFIELD, "2004/03/01S-42");
    EXPECT_EQ(row.ABSENT, "1");
    EXPECT_EQ(row.NONWORK, "0");
}

TEST_F(DayRowsTest, NewRowIsAbsentOrNonWorking)
{
    struct Case { const char* name; QDate day; const char* shift; bool onLeave; const char* status; const char* text; };
    // An unknown or empty shift name falls back to Default. A Sunday of Default, the Closed shift
    // and the holiday all give the non-working status, and on a holiday the leave flag stays clear
    // even with a leave record.
    const Case cases[] = {
        {"working day", monday, "Default", false, "0000010000", "Absent"},
        {"working day on leave", monday, "Default", true, "0000010010", "Absent"},
        {"unknown shift uses Default", monday, "Nobody", false, "0000010000", "Absent"},
        {"empty shift uses Default", monday, "", false, "0000010000", "Absent"},
        {"day off of the shift", sunday, "Default", false, "0000001000", "Non-Working day"},
        {"shift without hours", monday, "Closed", false, "0000001000", "Non-Working day"},
        {"holiday without swipes", newYear, "HolWork", false, "0000001000", "Non-Working day"},
        {"holiday with a leave record", newYear, "Default", true, "0000001000", "Non-Working day"},
    };
    for (const Case& c : cases) {
        const DayRow row = newDayRow(c.day, holder(c.shift), shifts, holidays, c.onLeave);
        EXPECT_EQ(row.STATUS, c.status) << c.name;
        EXPECT_EQ(row.STATSTR, c.text) << c.name;
    }
}

TEST_F(DayRowsTest, CollectedSwipesEvaluateTheDay)
{
    struct Case {
        const char* name; QDate day; std::vector<Swipe> swipes; CaptureMode mode; bool onLeave;
        const char* shift; const char* text; const char* worked; const char* overtime; const char* finalText;
    };
    // A swipe's shift replaces T_SHIFT even when no such shift exists, and "Gone" is then
    // evaluated like Default. With HolWork on the holiday, 07:55 to 12:30 is 275 minutes, "04:35".
    // With no minimum, the overtime is 12:30 minus 12:00 minus 15, which is "00:15". A holiday
    // without holiday hours stays non-working but still counts 09:00 to 13:00 as "04:00". On a
    // leave day only finalizeDayRow changes the text to "On-Leave".
    const Case cases[] = {
        {"one entry", monday, {{"C0", "08:20:00", "Default"}}, CaptureMode::InReaderOnly, false,
         "Default", "I/Complete+Early In", "00:00", "00:00", "I/Complete+Early In"},
        {"full day with overtime", monday, {{"C0", "08:30:00", ""}, {"C0", "18:00:00", ""}}, CaptureMode::InReaderOnly,
         false, "Default", "Early In+Late Out(Good)+OT", "09:30", "00:45", "Early In+Late Out(Good)+OT"},
        {"exits only", monday, {{"Ci", "16:00:00", "Default"}}, CaptureMode::InAndOutReader, false,
         "Default", "I/Complete+Early Out", "00:00", "00:00", "I/Complete+Early Out"},
        {"unknown swipe shift", monday, {{"C0", "08:30:00", "Gone"}, {"C0", "16:30:00", "Gone"}},
         CaptureMode::InReaderOnly, false, "Gone", "Early In+Early Out", "08:00", "00:00", "Early In+Early Out"},
        {"holiday with swipes, holiday hours", newYear, {{"C0", "07:55:00", "HolWork"}, {"Ci", "12:30:00", "HolWork"}},
         CaptureMode::InAndOutReader, false, "HolWork", "Early In+Late Out(Good)+OT", "04:35", "00:15",
         "Early In+Late Out(Good)+OT"},
        {"holiday with swipes, no holiday hours", newYear, {{"C0", "09:00:00", "Default"}, {"C0", "13:00:00", "Default"}},
         CaptureMode::InReaderOnly, false, "Default", "Non-Working day", "04:00", "00:00", "Non-Working day"},
        {"swipes on a leave day", monday, {{"C0", "08:30:00", "Default"}, {"C0", "17:00:00", "Default"}},
         CaptureMode::InReaderOnly, true, "Default", "Early In+Late Out(Good)", "08:30", "00:00", "On-Leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DayRow row = newDayRow(c.day, holder("Default"), shifts, holidays, c.onLeave);
        applyCapture(row, captureSwipes(c.mode, {}, c.swipes), shifts, holidays, c.onLeave, true);
        EXPECT_EQ(row.T_SHIFT, c.shift);
        EXPECT_EQ(row.STATSTR, c.text);
        EXPECT_EQ(row.WORKEDH, c.worked);
        EXPECT_EQ(row.OTH, c.overtime);
        // OT is "1" exactly when overtime is not zero.
        EXPECT_EQ(row.OT, QString(c.overtime) == "00:00" ? "0" : "1");
        finalizeDayRow(row);
        EXPECT_EQ(row.STATSTR, c.finalText);
    }
}

TEST_F(DayRowsTest, UnchangedCaptureLeavesTheRow)
{
    DayRow row = newDayRow(monday, holder("Default"), shifts, holidays, false);
    const DayRow before = row;
    // In InReaderOnly mode this C1 swipe leaves status, text and shift as they were, and TIMEIN
    // stays "00:00".
    applyCapture(row, captureSwipes(CaptureMode::InReaderOnly, {}, std::vector<Swipe>{{"C1", "08:00:00", "X"}}),
                 shifts, holidays, false, true);
    EXPECT_EQ(row.STATUS, before.STATUS);
    EXPECT_EQ(row.STATSTR, before.STATSTR);
    EXPECT_EQ(row.T_SHIFT, before.T_SHIFT);
    EXPECT_EQ(row.TIMEIN, "00:00");
}

TEST_F(DayRowsTest, AbsentLeaveDayReadsOnLeaveAndStaysAbsent)
{
    DayRow row = newDayRow(monday, holder("Default"), shifts, holidays, true);
    // Only the text changes: ABSENT stays "1" and STATUS keeps the leave flag at index 8.
    finalizeDayRow(row);
    EXPECT_EQ(row.STATSTR, "On-Leave");
    EXPECT_EQ(row.ABSENT, "1");
    EXPECT_EQ(row.STATUS, "0000010010");
}

TEST_F(DayRowsTest, ReevaluationWithAuthorisedTimes)
{
    struct Case {
        const char* name; const char* in; const char* out; bool onLeave; const char* text;
        const char* worked; const char* overtime; const char* status;
    };
    const Case cases[] = {
        {"absent day made good", "08:00", "17:30", false, "Early In+Late Out(Good)+OT", "09:30", "00:45", "1001000100"},
        {"authorised in only", "09:00", "00:00", false, "I/Complete+Late In", "00:00", "00:00", "0010100000"},
        {"cleared times", "00:00", "00:00", false, "Absent", "00:00", "00:00", "0000010000"},
        {"leave record still there", "08:00", "17:30", true, "On-Leave", "09:30", "00:45", "1001000110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unknown "Nobody" shift is evaluated with Default hours. 08:00 to 17:30 therefore
        // gives the same 45 minutes of overtime as in the other tests. The leave flag follows the
        // onLeave argument, not the mark already on the row.
        DayRow row = newDayRow(monday, holder("Nobody"), shifts, holidays, true);  // leave mark set before
        row.TIMEIN = "10:00";
        row.TIMEOUT = "11:00";
        QString error;
        ASSERT_TRUE(reevaluateDayRow(row, c.in, c.out, shifts, holidays, c.onLeave, &error)) << error.toStdString();
        EXPECT_EQ(row.ATIMEIN, c.in);
        EXPECT_EQ(row.ATIMEOUT, c.out);
        EXPECT_EQ(row.STATSTR, c.text);
        EXPECT_EQ(row.WORKEDH, c.worked);
        EXPECT_EQ(row.OTH, c.overtime);
        EXPECT_EQ(row.STATUS, c.status);
        // EARLYIN holds index 0 of the new STATUS.
        EXPECT_EQ(row.EARLYIN, QString(QChar(c.status[0])));
        EXPECT_EQ(row.TIMEIN, "10:00");
        EXPECT_EQ(row.TIMEOUT, "11:00");
        EXPECT_EQ(row.T_SHIFT, "Nobody");
    }
}

TEST_F(DayRowsTest, ReevaluationRefusesUnreadableValues)
{
    struct Case { const char* date; const char* in; const char* out; };
    // An impossible date, an empty date, unreadable text, hour 25 and a three-digit time such as
    // "17:0" are each refused with a message, and the row keeps ATIMEIN "00:00" and "Absent".
    const Case cases[] = {
        {"2004/02/30", "08:00", "17:00"}, {"", "08:00", "17:00"}, {"garbage!!!", "08:00", "17:00"},
        {"2004/03/01", "25:00", "17:00"}, {"2004/03/01", "08:00", "17:0"},
    };
    for (const Case& c : cases) {
        DayRow row = newDayRow(monday, holder("Default"), shifts, holidays, false);
        row.T_DATE = c.date;
        QString error;
        EXPECT_FALSE(reevaluateDayRow(row, c.in, c.out, shifts, holidays, false, &error)) << c.date << " " << c.in;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(row.ATIMEIN, "00:00");
        EXPECT_EQ(row.STATSTR, "Absent");
    }
}

TEST(LeaveDays, MatchesDayAndCardIgnoringColumnPadding)
{
    // Day and card are trimmed before they are compared. The match is on the pair, so a card
    // number joined to a date matches nothing.
    LeaveDays leave;
    leave.add("2004/03/01", "000123");
    leave.add("2004/03/02 ", "12    ");  // card number left-aligned in six characters
    EXPECT_TRUE(leave.contains("2004/03/01", "000123"));
    EXPECT_TRUE(leave.contains("2004/03/02", "12"));
    EXPECT_FALSE(leave.contains("2004/03/01", "000124"));
    EXPECT_FALSE(leave.contains("2004/03/02", "000123"));
    EXPECT_FALSE(leave.contains("2004/03/01", "0001232004/03/01"));
}
