/*
 * Table-driven tests for the gv::text helpers: digit checks, number parsing with a fallback,
 * two-digit hex, character replacement, and date and time validation. Each loop streams its inputs
 * into the failure message, so a failing row names itself.
 */
#include "common/TextChecks.h"

#include <gtest/gtest.h>

using namespace gv::text;

TEST(TextChecks, leadingDigits)
{
    struct Case { const char* text; int n; bool expected; };
    // With n of 0 a non-blank text passes, while an empty or all-blank one fails; a text shorter
    // than n fails, as "12" with n=3 does.
    const Case cases[] = {
        {"12ab", 2, true}, {"1a", 2, false}, {"1", 2, false}, {"0000", 4, true},
        {"   ", 0, false}, {"", 0, false}, {"x", 0, true}, {"12", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingDigits(c.text, c.n), c.expected) << c.text << " n=" << c.n;
}

TEST(TextChecks, DigitsAndNumbers)
{
    // An empty string counts as all digits, yet numberOrDefault still turns empty into the
    // default.
    EXPECT_TRUE(allDigits(""));
    EXPECT_TRUE(allDigits("0123456789"));
    EXPECT_FALSE(allDigits("12 "));
    EXPECT_FALSE(allDigits("-1"));
    EXPECT_EQ(numberOrDefault("", 5), 5);
    EXPECT_EQ(numberOrDefault("042", 5), 42);
    EXPECT_EQ(numberOrDefault("4 2", 5), 5);
    EXPECT_EQ(numberOrDefault("99999999999999999999999", 5), 5) << "overflow falls back to the default";
}

TEST(TextChecks, hexByte)
{
    struct Case { const char* text; int expected; };
    // Only upper-case hex digits count and any other character adds 0, so "4G" gives 0x40 and "ff"
    // gives 0; a single digit fills the high half, so "9" gives 0x90.
    const Case cases[] = {
        {"00", 0x00}, {"FF", 0xFF}, {"4G", 0x40}, {"ff", 0x00}, {"A5", 0xA5}, {"9", 0x90}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexByte(c.text), c.expected) << c.text;
}

TEST(TextChecks, replaceChar)
{
    EXPECT_EQ(replaceChar("2004/03/09", '/', '-'), "2004-03-09");
    EXPECT_EQ(replaceChar("abc", 'x', 'y'), "abc");
}

TEST(TextChecks, validDate)
{
    struct Case { const char* format; const char* text; bool expected; };
    // Format letters may be either case, and the order of day, month and year follows the format.
    // Leap years follow the century rule: 2000 passes, 2100 does not. Year 0000, a three-digit
    // year and a format with dots are refused.
    const Case cases[] = {
        {"YYYY/MM/DD", "2004/02/29", true},
        {"YYYY/MM/DD", "2003/02/29", false},
        {"yyyy/mm/dd", "2004/03/09", true},
        {"DD/MM/YYYY", "31/12/1999", true},
        {"DD/MM/YYYY", "31/04/1999", false},
        {"MM/DD/YYYY", "12/31/1999", true},
        {"MM/DD/YYYY", "31/12/1999", false},
        {"DD/MM/YYYY", "00/01/2000", false},
        {"DD/MM/YYYY", "01/13/2000", false},
        {"DD/MM/YYYY", "01/01/0000", false},
        {"DD/MM/YYYY", "01/01/200", false},
        {"DD/MM/YYYY", "0a/01/2000", false},
        {"YYYY/MM/DD", "2000/02/29", true},
        {"YYYY/MM/DD", "2100/02/29", false},
        {"YYYY/MM/DD", "2", false},
        {"YYYY/MM/DD", "", false},
        {"DD.MM.YYYY", "01.01.2000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validDate(c.format, c.text), c.expected) << c.format << " " << c.text;
}

TEST(TextChecks, validTime)
{
    struct Case { const char* text; bool expected; };
    // Hours 00 to 23 and minutes 00 to 59, with optional seconds up to 59; text after a valid time
    // is ignored, as the last row shows.
    const Case cases[] = {
        {"00:00", true}, {"23:59", true}, {"24:00", false}, {"12:60", false},
        {"12:30:59", true}, {"12:30:60", false}, {"12:30:x1", false}, {"12:3", false},
        {"1", false}, {"", false}, {"ab:cd", false}, {"12:30:00 extra", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validTime(c.text), c.expected) << c.text;
}
