/*
 * Checks the attendance text formats with table-driven cases. Clock times, daily durations,
 * monthly totals, counts, grace minutes and dates are each parsed from fixed-width text and
 * formatted back. Each table pairs an input with its expected value, or nullopt where the text
 * must be refused. The streamed message after each expectation names the input that failed.
 */
#include "attendance/AttendanceFormats.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace gv::attendance;

TEST(AttendanceFormats, TimesOfDay)
{
    struct Case { const char* text; std::optional<int> minutes; };
    // Times are two-digit hours 00–23 and two-digit minutes 00–59, with an optional ":SS" that is
    // read and dropped, so "08:30:15" gives 510. Unpadded hours, spaces, other separators and
    // "24:00" are refused.
    const Case cases[] = {
        {"08:30", 510}, {"00:00", 0}, {"23:59", 1439}, {"08:30:15", 510}, {"24:00", std::nullopt},
        {"08:60", std::nullopt}, {"8:30", std::nullopt}, {"08-30", std::nullopt}, {"ab:cd", std::nullopt},
        {" 8:30", std::nullopt}, {"08:3", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseTime(QString::fromLatin1(c.text)), c.minutes) << c.text;
        // timeMinutes is the non-optional form of parseTime: it must give NoTime wherever
        // parseTime gives nullopt, and the same minutes otherwise.
        EXPECT_EQ(timeMinutes(QString::fromLatin1(c.text)), c.minutes.value_or(NoTime)) << c.text;
    }
    EXPECT_EQ(formatTime(510), "08:30");
    EXPECT_EQ(formatTime(0), "00:00");
    EXPECT_EQ(formatTime(1439), "23:59");
}

TEST(AttendanceFormats, DailyDurations)
{
    struct Case { const char* text; std::optional<int> minutes; };
    // Durations must be exactly "HH:MM", with minutes below 60; a trailing space or a one-digit
    // hour is refused. For example, 9×60+30 gives 570.
    const Case cases[] = {
        {"09:30", 570}, {"00:45", 45}, {"00:00", 0}, {"00:60", std::nullopt}, {"9:30", std::nullopt},
        {"09:30 ", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDuration(QString::fromLatin1(c.text)), c.minutes) << c.text;
    EXPECT_EQ(formatDuration(570), "09:30");
    EXPECT_EQ(formatDuration(5), "00:05");
    // A negative duration prints as "00:00" rather than with a sign.
    EXPECT_EQ(formatDuration(-5), "00:00");
}

TEST(AttendanceFormats, MonthlyTotals)
{
    struct Case { int minutes; const char* text; };
    // Totals use three hour digits: 1710 minutes is 28 h 30 min, which gives "028:30".
    const Case cases[] = {
        {0, "000:00"}, {50, "000:50"}, {1710, "028:30"}, {744 * 60, "744:00"}, {999 * 60 + 59, "999:59"},
        {1000 * 60, "999:59"},  // held at the largest value the 6-character column can show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatTotal(c.minutes), c.text) << c.minutes;
        // Only values up to MaxTotalMinutes are parsed back, because the held case prints "999:59"
        // and that reads as 59999 minutes, not 60000.
        if (c.minutes <= MaxTotalMinutes)
            EXPECT_EQ(parseTotal(QString::fromLatin1(c.text)), c.minutes);
    }
    // parseTotal wants exactly three hour digits and two minute digits below 60, with nothing
    // around them.
    for (const char* bad : {"12:45", "1234:5", "012:60", "abc:de", "", "012:3 "})
        EXPECT_FALSE(parseTotal(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(formatCount(0), "00");
    EXPECT_EQ(formatCount(7), "07");
    EXPECT_EQ(formatCount(31), "31");
}

TEST(AttendanceFormats, GraceFallsBackToFifteen)
{
    struct Case { const char* text; int minutes; };
    // Surrounding spaces are trimmed. Empty, blank, non-digit, negative, inner-space and over-long
    // texts all fall back to 15.
    const Case cases[] = {
        {"15", 15}, {"05", 5}, {"0", 0}, {"99", 99}, {" 7 ", 7}, {"", 15}, {"  ", 15}, {"ab", 15},
        {"-5", 15}, {"1 5", 15}, {"99999999999", 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graceMinutes(QString::fromLatin1(c.text)), c.minutes) << "'" << c.text << "'";
}

TEST(AttendanceFormats, Dates)
{
    struct Case { const char* text; QDate date; };
    // Dates are "YYYY/MM/DD" checked against the calendar: 2000 is a leap year but 2100 and 2003
    // are not, April has no 31st, and year 0000, other separators and trailing text are refused.
    const Case cases[] = {
        {"2004/02/29", {2004, 2, 29}}, {"2000/02/29", {2000, 2, 29}}, {"2003/02/29", {}}, {"2100/02/29", {}},
        {"2004/04/31", {}}, {"2004/2/29", {}}, {"2004-02-29", {}}, {"0000/01/01", {}}, {"2004/02/29x", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDate(QString::fromLatin1(c.text)).value_or(QDate()), c.date) << c.text;

    const QDate d(2004, 3, 9);
    EXPECT_EQ(formatDate(d), "2004/03/09");
    EXPECT_EQ(formatCompactDate(d), "20040309");
    EXPECT_EQ(formatMonth(d), "2004/03");
    EXPECT_EQ(formatMonthDay(d), "0309");
    EXPECT_EQ(parseCompactDate(u"20040309"), d);
    // The compact form goes through the same calendar check, so 2100/02/29 is refused.
    EXPECT_FALSE(parseCompactDate(u"21000229").has_value());
    // The text is trimmed first and then cut to the width: "Default Shift Name" keeps its first 12
    // characters.
    EXPECT_EQ(fitColumn("  Default Shift Name  ", 12), "Default Shif");
}
