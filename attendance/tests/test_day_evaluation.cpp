/*
 * Tests evaluateStatus and evaluateDay, which turn a day's in and out minutes and its shift hours
 * into a ten-character flag string, a text, worked time and overtime. As the cases show, index 0
 * is early in, 1 early out, 2 late in, 3 late out, 4 incomplete, 5 absent, 6 non-working, 7
 * overtime and 8 on leave. t() converts "hh:mm" to minutes, and "00:00" stands for no swipe.
 * shiftDay() builds a Default shift day with a 15-minute grace unless another is given.
 */
#include "attendance/AttendanceFormats.h"
#include "attendance/DayEvaluation.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace gv::attendance;

namespace {

// "00:00" yields 0, the value the evaluators read as a missing swipe.
int t(const char* hhmm) { return timeMinutes(QString::fromLatin1(hhmm)); }

ShiftDay shiftDay(const char* start, const char* end, const char* minWork, int grace = 15)
{
    ShiftDay d;
    d.shiftName = "Default";
    d.start = t(start);
    d.end = t(end);
    d.minWork = t(minWork);
    d.grace = grace;
    return d;
}

}  // namespace

// Status flags and text of the seed shift's Monday (08:30-17:00, minimum 08:30).
TEST(DayEvaluation, StatusAndText)
{
    struct Case { const char* in; const char* out; const char* minWork; const char* status; const char* text; };
    // Boundaries: an in swipe exactly at the start counts as early in, and one minute later as
    // late. An out swipe exactly at the end counts as late out. In the 08:31 case, 08:30 to 17:00
    // is 510 minutes, one short of 511, so the text is replaced.
    const Case cases[] = {
        {"00:00", "00:00", "08:30", "0000010000", "Absent"},
        {"08:30", "00:00", "08:30", "1000100000", "I/Complete+Early In"},   // in at the start is early in
        {"08:31", "00:00", "08:30", "0010100000", "I/Complete+Late In"},
        {"00:00", "16:59", "08:30", "0100100000", "I/Complete+Early Out"},
        {"00:00", "17:00", "08:30", "0001100000", "I/Complete+Late Out"},   // out at the end is late out
        {"08:30", "17:00", "08:30", "1001000000", "Early In+Late Out(Good)"},
        {"08:31", "17:00", "08:30", "0011000000", "Late In+Late Out"},
        {"09:00", "16:00", "08:30", "0110000000", "Late In+Early Out"},
        {"08:00", "16:30", "08:30", "1100000000", "Early In+Early Out"},
        {"08:00", "08:00", "08:30", "1100000000", "Early In+Early Out"},
        // Too short a day for the minimum: replaced, and late out stays set.
        {"08:30", "17:00", "08:31", "1101000000", "Early In+Early Out"},
        {"08:30", "17:00", "00:00", "1001000000", "Early In+Late Out(Good)"},
    };
    // The absent status leaves indexes 7 onward clear, so only this day's flags appear.
    const QString previous = AbsentStatus;
    for (const Case& c : cases) {
        const StatusResult r = evaluateStatus(t(c.in), t(c.out), shiftDay("08:30", "17:00", c.minWork), previous);
        EXPECT_EQ(r.STATUS, c.status) << c.in << "-" << c.out << " min " << c.minWork;
        EXPECT_EQ(r.STATSTR, c.text) << c.in << "-" << c.out << " min " << c.minWork;
    }
}

TEST(DayEvaluation, NonWorkingDayWhateverTheSwipes)
{
    for (const char* in : {"00:00", "09:00"}) {
        // A shift day with start and end both zero is non-working, whatever the swipes.
        const StatusResult r = evaluateStatus(t(in), t("17:00"), shiftDay("00:00", "00:00", "00:00"), AbsentStatus);
        EXPECT_EQ(r.STATUS, NonWorkingStatus);
        EXPECT_EQ(r.STATSTR, "Non-Working day");
    }
}

TEST(DayEvaluation, FlagsFromPositionEightOnSurvive)
{
    struct Case { const char* previous; const char* status; };
    // Characters from index 7 on are copied from the previous status, and the first seven are
    // recomputed. "1111111111" keeps 111 at indexes 7 to 9 and gains absent at index 5. An empty
    // or nine-character previous status is padded with zeros to ten.
    const Case cases[] = {
        {"1111111111", "0000010111"},
        {"0000000010", "0000010010"},
        {"", "0000010000"},                        // short status padded to ten flags
        {"000000000", "0000010000"},
        {"000000001101111", "000001001101111"},    // longer status keeps its tail
    };
    for (const Case& c : cases)
        EXPECT_EQ(evaluateStatus(0, 0, shiftDay("08:30", "17:00", "08:30"), c.previous).STATUS, c.status)
            << "'" << c.previous << "'";
}

TEST(DayEvaluation, WorkedTimeAndOvertime)
{
    struct Case {
        const char* in; const char* out; const char* end; const char* minWork; int grace; bool allowed;
        const char* text; const char* worked; const char* overtime;
    };
    // Worked time is out minus in. In the second case, 08:00 to 17:30 is 570 minutes; minus a
    // minimum of 510 and a grace of 15 leaves 45, shown as "00:45". Without a minimum, 17:20 minus
    // 17:00 minus 15 leaves 5 minutes. Overtime appears only with "Late Out(Good)" and
    // overtimeAllowed. Equal in and out times give no worked time.
    const Case cases[] = {
        // minimum work time: overtime = worked - minimum - grace
        {"08:30", "18:00", "17:00", "08:30", 15, true, "Early In+Late Out(Good)+OT", "09:30", "00:45"},
        {"08:00", "17:30", "17:00", "08:30", 15, true, "Early In+Late Out(Good)+OT", "09:30", "00:45"},
        {"08:30", "17:15", "17:00", "08:30", 15, true, "Early In+Late Out(Good)", "08:45", "00:00"},
        {"08:30", "17:16", "17:00", "08:30", 15, true, "Early In+Late Out(Good)+OT", "08:46", "00:01"},
        {"08:30", "18:00", "17:00", "08:30", 0, true, "Early In+Late Out(Good)+OT", "09:30", "01:00"},
        // no minimum: overtime = out - shift end - grace
        {"08:30", "17:20", "17:00", "00:00", 15, true, "Early In+Late Out(Good)+OT", "08:50", "00:05"},
        {"06:00", "17:15", "17:00", "00:00", 15, true, "Early In+Late Out(Good)", "11:15", "00:00"},
        // card holder gone: no overtime
        {"08:30", "18:00", "17:00", "08:30", 15, false, "Early In+Late Out(Good)", "09:30", "00:00"},
        // other days: worked time only
        {"08:30", "16:30", "17:00", "08:30", 15, true, "Early In+Early Out", "08:00", "00:00"},
        {"09:00", "20:00", "17:00", "08:30", 15, true, "Late In+Late Out", "11:00", "00:00"},
        {"08:00", "17:00", "17:00", "10:00", 15, true, "Early In+Early Out", "09:00", "00:00"},
        {"08:30", "00:00", "17:00", "08:30", 15, true, "I/Complete+Early In", "00:00", "00:00"},
        {"00:00", "18:00", "17:00", "08:30", 15, true, "I/Complete+Late Out", "00:00", "00:00"},
        {"00:00", "00:00", "17:00", "08:30", 15, true, "Absent", "00:00", "00:00"},
        {"08:00", "08:00", "17:00", "08:30", 15, true, "Early In+Early Out", "00:00", "00:00"},
    };
    for (const Case& c : cases) {
        DayInput input;
        input.in = t(c.in);
        input.out = t(c.out);
        input.shift = shiftDay("08:30", c.end, c.minWork, c.grace);
        input.previousStatus = AbsentStatus;
        input.overtimeAllowed = c.allowed;
        const DayOutcome o = evaluateDay(input);
        SCOPED_TRACE(std::string(c.in) + "-" + c.out + " min " + c.minWork);
        EXPECT_EQ(o.STATSTR, c.text);
        EXPECT_EQ(o.WORKEDH, c.worked);
        EXPECT_EQ(o.OTH, c.overtime);
        // The overtime flag at index 7 is set exactly when OTH is not "00:00".
        EXPECT_EQ(statusFlag(o.STATUS, Overtime), QString(c.overtime) != "00:00");
    }
}

TEST(DayEvaluation, NonWorkingDayCountsWorkOnlyBetweenTwoSwipes)
{
    struct Case { const char* in; const char* out; const char* worked; };
    // Worked time needs both swipes with out after in. 10:00 to 14:30 is 270 minutes, "04:30".
    // Overtime stays zero on these days.
    const Case cases[] = {
        {"10:00", "14:30", "04:30"},
        {"00:00", "17:00", "00:00"},  // a lone out swipe is no span of work
        {"10:00", "00:00", "00:00"},
        {"14:30", "10:00", "00:00"},
    };
    for (const Case& c : cases) {
        DayInput input;
        input.in = t(c.in);
        input.out = t(c.out);
        input.shift = shiftDay("00:00", "00:00", "00:00");
        const DayOutcome o = evaluateDay(input);
        EXPECT_EQ(o.STATSTR, "Non-Working day");
        EXPECT_EQ(o.WORKEDH, c.worked) << c.in << "-" << c.out;
        EXPECT_EQ(o.OTH, "00:00");
    }
}

TEST(DayEvaluation, LeaveAndOvertimeFlagsFollowTheDayNotThePreviousStatus)
{
    struct Case { const char* previous; bool onLeave; const char* in; const char* out; const char* status; };
    // evaluateDay sets index 8 from onLeave and index 7 from this day's overtime, overriding the
    // previous status. The third case drops a stale overtime flag, and the last pads a
    // nine-character status.
    const Case cases[] = {
        {"0000010000", true, "00:00", "00:00", "0000010010"},
        {"0000010010", false, "00:00", "00:00", "0000010000"},
        {"1001000110", true, "08:30", "17:00", "1001000010"},   // stale overtime flag cleared
        {"0000010000", false, "08:30", "18:00", "1001000100"},
        {"000000000", true, "08:30", "18:00", "1001000110"},
    };
    for (const Case& c : cases) {
        DayInput input;
        input.in = t(c.in);
        input.out = t(c.out);
        input.shift = shiftDay("08:30", "17:00", "08:30");
        input.previousStatus = c.previous;
        input.onLeave = c.onLeave;
        EXPECT_EQ(evaluateDay(input).STATUS, c.status) << c.previous << " leave " << c.onLeave;
    }
}

TEST(DayEvaluation, StatusFlagHelpers)
{
    QString status;
    // Setting a flag on an empty status first pads it to ten zeros. Reading an index beyond a
    // short string gives false.
    setStatusFlag(status, OnLeave, true);
    EXPECT_EQ(status, "0000000010");
    EXPECT_TRUE(statusFlag(status, OnLeave));
    EXPECT_FALSE(statusFlag(status, Overtime));
    EXPECT_FALSE(statusFlag("0000", Overtime));
}
