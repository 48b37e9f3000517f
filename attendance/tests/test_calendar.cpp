/*
 * Tests the calendar helpers. It checks month lengths under the Gregorian leap rules, nextDay
 * across month and year ends, inclusive day ranges, and parsing of the daily and monthly request
 * payloads. A daily payload is 17 characters: two yyyyMMdd dates followed by one mode digit, 0 or
 * 1. A monthly payload is yyyy/MM with a two-digit month.
 */
#include "attendance/Calendar.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace gv::attendance;

TEST(Calendar, LeapYearsAndMonthLengths)
{
    struct Case { int year; int month; int days; };
    // Covers each leap rule: divisible by 4 (2004), centuries not divisible by 400 (1900, 2100)
    // and divisible by 400 (2000, 2400). Months 0 and 13 give 0 days.
    const Case cases[] = {
        {2004, 2, 29}, {2003, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28}, {2400, 2, 29},
        {2004, 1, 31}, {2004, 4, 30}, {2004, 6, 30}, {2004, 7, 31}, {2004, 8, 31}, {2004, 9, 30},
        {2004, 11, 30}, {2004, 12, 31}, {2004, 0, 0}, {2004, 13, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << "/" << c.month;
}

TEST(Calendar, NextDayRollsOverMonthsAndYears)
{
    struct Case { QDate day; QDate next; };
    const Case cases[] = {
        {{2003, 2, 28}, {2003, 3, 1}},  {{2004, 2, 28}, {2004, 2, 29}}, {{2004, 2, 29}, {2004, 3, 1}},
        {{2100, 2, 28}, {2100, 3, 1}},  {{2000, 2, 28}, {2000, 2, 29}}, {{2004, 4, 30}, {2004, 5, 1}},
        {{2004, 1, 31}, {2004, 2, 1}},  {{2004, 12, 31}, {2005, 1, 1}}, {{2004, 3, 9}, {2004, 3, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextDay(c.day), c.next) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(Calendar, NextDayWalksEveryDayOfTwoCenturiesLikeQDate)
{
    int steps = 0;
    // Steps from 31 December 1899 to the end of 2101 one nextDay at a time and compares each step
    // with QDate::addDays. The step count must equal daysTo over the same span, so no day is
    // skipped or repeated.
    for (QDate d(1899, 12, 31); d.year() < 2102; d = nextDay(d), ++steps)
        ASSERT_EQ(nextDay(d), d.addDays(1)) << d.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(steps, QDate(1899, 12, 31).daysTo(QDate(2102, 1, 1)));
}

TEST(Calendar, DayRanges)
{
    struct Case { QDate from; QDate to; qint64 count; };
    const Case cases[] = {
        {{2004, 2, 27}, {2004, 3, 1}, 4},   // leap year: 27, 28, 29, 1
        {{2003, 2, 27}, {2003, 3, 1}, 3},
        {{2100, 2, 27}, {2100, 3, 1}, 3},
        {{2004, 12, 30}, {2005, 1, 2}, 4},
        {{2004, 3, 9}, {2004, 3, 9}, 1},
        {{2004, 3, 10}, {2004, 3, 9}, 0},   // wrong order: no day at all
        {{2005, 1, 1}, {2004, 12, 31}, 0},
        {{}, {2004, 3, 9}, 0},
    };
    // Both ends are inclusive. A reversed range or a null start holds no day. days() must agree
    // with dayCount() and begin and end on the bounds.
    for (const Case& c : cases) {
        const DayRange range{c.from, c.to};
        const std::vector<QDate> days = range.days();
        EXPECT_EQ(range.dayCount(), c.count);
        ASSERT_EQ(qint64(days.size()), c.count);
        EXPECT_EQ(range.isEmpty(), c.count == 0);
        if (!days.empty()) {
            EXPECT_EQ(days.front(), c.from);
            EXPECT_EQ(days.back(), c.to);
        }
    }
}

TEST(Calendar, DailyRequestPayload)
{
    struct Case { const char* payload; bool ok; QDate from; QDate to; CaptureMode mode; };
    // For example, "20040301200403051" splits into 20040301, 20040305 and mode 1. Any payload with
    // a wrong length, a non-digit, an impossible date or another mode digit is refused with a
    // message.
    const Case cases[] = {
        {"20040301200403051", true, {2004, 3, 1}, {2004, 3, 5}, CaptureMode::InAndOutReader},
        {"20040305200403010", true, {2004, 3, 5}, {2004, 3, 1}, CaptureMode::InReaderOnly},  // taken, but empty
        {"20000229200002291", true, {2000, 2, 29}, {2000, 2, 29}, CaptureMode::InAndOutReader},
        {"21000229210003011", false, {}, {}, {}},   // no 29 February in 2100
        {"20030229200303011", false, {}, {}, {}},
        {"20040230200403011", false, {}, {}, {}},
        {"20041301200412311", false, {}, {}, {}},
        {"20040301200403052", false, {}, {}, {}},   // unknown mode
        {"2004030120040305", false, {}, {}, {}},    // 16 characters
        {"200403012004030511", false, {}, {}, {}},
        {"2004-3-1200403051", false, {}, {}, {}},
        {"                 ", false, {}, {}, {}},
        {"", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<DailyRequest> r = parseDailyRequest(QString::fromLatin1(c.payload), &error);
        ASSERT_EQ(r.has_value(), c.ok) << c.payload;
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.payload;
            continue;
        }
        EXPECT_EQ(r->range.from, c.from) << c.payload;
        EXPECT_EQ(r->range.to, c.to) << c.payload;
        EXPECT_EQ(r->mode, c.mode) << c.payload;
    }
}

TEST(Calendar, MonthRequestGivesTheWholeMonth)
{
    struct Case { const char* payload; bool ok; int lastDay; };
    // "2004/02" gives 1 to 29 February, so dayCount() is 29. A one-digit month or another
    // separator is refused.
    const Case cases[] = {
        {"2004/02", true, 29}, {"2003/02", true, 28}, {"2100/02", true, 28}, {"2000/02", true, 29},
        {"2004/12", true, 31}, {"2004/04", true, 30},
        {"2004/13", false, 0}, {"2004/00", false, 0}, {"2004-02", false, 0}, {"2004/2", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<DayRange> r = parseMonthRequest(QString::fromLatin1(c.payload), &error);
        ASSERT_EQ(r.has_value(), c.ok) << c.payload;
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(r->from.day(), 1);
        EXPECT_EQ(r->to.day(), c.lastDay) << c.payload;
        EXPECT_EQ(r->dayCount(), c.lastDay);
    }
}
