/*
 * Tests how a shift name and a date resolve into one day's rules. ShiftTable holds shift rows
 * whose hours are text columns. dayFor trims the name and falls back to "Default" for an empty,
 * unknown or differently cased name. If the table has no "Default" row, it uses the built-in seed.
 * It asks HolidayLists for the day kind, where a holiday replaces the weekday, and converts that
 * kind's start, end and minimum into minutes plus a grace value. The other tests cover column
 * access by name in WorkingHours, the seed rows and which row wins when a name appears twice.
 */
#include "attendance/ShiftLookup.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace gv::attendance;

namespace {

// Gives Monday to Friday one triple of start, end and minimum, sets both holiday kinds and the
// grace text, and leaves Saturday and Sunday default-constructed.
ShiftRow shift(const QString& name, const DayHours& weekday, const DayHours& hl1, const DayHours& hl2,
               const QString& grace)
{
    ShiftRow row{name, QString(), {}};
    for (DayKind k : {DayKind::Mon, DayKind::Tue, DayKind::Wed, DayKind::Thu, DayKind::Fri})
        row.hours[k] = weekday;
    row.hours[DayKind::Hl1] = hl1;
    row.hours[DayKind::Hl2] = hl2;
    row.hours.T_GRACE = grace;
    return row;
}

class ShiftLookupTest : public ::testing::Test {
protected:
    // "Early" has weekday hours 07:00–15:00 with a 07:30 minimum and grace "05". "Odd" has no
    // minimum and a grace that is not a number.
    ShiftTable shifts{{
        defaultShiftSeed(),
        shift("Early", {"07:00", "15:00", "07:30"}, {"08:00", "12:00", "00:00"}, {"09:00", "13:00", ""}, "05"),
        shift("Odd", {"09:00", "18:00", ""}, {}, {}, "x1"),
    }};
    // 1 January and 25 December are type I, 25 December and 1 May type II.
    HolidayLists holidays = HolidayLists::fromRows({"0101", "1225"}, {"1225", "0501"});
};

}  // namespace

TEST_F(ShiftLookupTest, DayRulesByShiftNameAndDay)
{
    struct Case {
        const char* name; QDate day; const char* used; DayKind kind;
        int start; int end; int minWork; int grace;
    };
    // Minutes come from the texts: 07:00 is 420, 15:00 is 900 and 07:30 is 450. Name matching is
    // exact after trimming, so "early" falls back to Default. 25 December is on both lists and
    // gets Hl1. An empty or "00:00" minimum gives 0, and a grace of "x1" gives 15.
    const Case cases[] = {
        {"Default", {2004, 3, 1}, "Default", DayKind::Mon, 510, 1020, 510, 15},
        {"Default", {2004, 3, 6}, "Default", DayKind::Sat, 510, 780, 270, 15},
        {"Default", {2004, 3, 7}, "Default", DayKind::Sun, 0, 0, 0, 15},
        {"Early", {2004, 3, 2}, "Early", DayKind::Tue, 420, 900, 450, 5},
        {"  Early   ", {2004, 3, 2}, "Early", DayKind::Tue, 420, 900, 450, 5},  // padded column value
        {"", {2004, 3, 1}, "Default", DayKind::Mon, 510, 1020, 510, 15},
        {"Nobody", {2004, 3, 1}, "Default", DayKind::Mon, 510, 1020, 510, 15},
        {"early", {2004, 3, 1}, "Default", DayKind::Mon, 510, 1020, 510, 15},
        // A holiday takes the place of the weekday; type I wins over type II.
        {"Early", {2007, 1, 1}, "Early", DayKind::Hl1, 480, 720, 0, 5},
        {"Early", {2004, 12, 25}, "Early", DayKind::Hl1, 480, 720, 0, 5},
        {"Early", {2004, 5, 1}, "Early", DayKind::Hl2, 540, 780, 0, 5},  // empty minimum = none
        {"Default", {2007, 1, 1}, "Default", DayKind::Hl1, 0, 0, 0, 15},
        {"Odd", {2004, 3, 1}, "Odd", DayKind::Mon, 540, 1080, 0, 15},   // grace not a number
    };
    for (const Case& c : cases) {
        const ShiftDay d = shifts.dayFor(c.name, c.day, holidays);
        SCOPED_TRACE(std::string(c.name) + " " + c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(d.shiftName, c.used);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.start, c.start);
        EXPECT_EQ(d.end, c.end);
        EXPECT_EQ(d.minWork, c.minWork);
        EXPECT_EQ(d.grace, c.grace);
        // A day counts as non-working exactly when both its start and its end are 0.
        EXPECT_EQ(d.isNonWorking(), c.start == 0 && c.end == 0);
    }
}

TEST_F(ShiftLookupTest, MissingDefaultRowFallsBackToItsSeed)
{
    // No row is named "Default", yet unknown names still get the seed's 08:30–17:00 weekday, while
    // "Early" is still found.
    const ShiftTable withoutDefault({shift("Early", {"07:00", "15:00", "07:30"}, {}, {}, "05")});
    const ShiftDay d = withoutDefault.dayFor("Nobody", QDate(2004, 3, 1), holidays);
    EXPECT_EQ(d.shiftName, "Default");
    EXPECT_EQ(d.start, 510);
    EXPECT_EQ(d.end, 1020);
    EXPECT_EQ(withoutDefault.dayFor("Early", QDate(2004, 3, 1), holidays).start, 420);
}

TEST(HolidayLists, OnlyTheFirstThirtyRowsCount)
{
    QStringList rows;
    for (int day = 1; day <= 31; ++day)
        rows << QString::asprintf("07%02dHoliday", day);  // T_DATE values longer than four characters
    const HolidayLists lists = HolidayLists::fromRows(rows, {"0229"});
    EXPECT_TRUE(lists.isHoliday(QDate(2004, 7, 30)));
    EXPECT_FALSE(lists.isHoliday(QDate(2004, 7, 31)));
    EXPECT_EQ(lists.type1()[0], "0701");
    EXPECT_EQ(lists.type2()[1], "0000");
    EXPECT_EQ(lists.dayKind(QDate(2004, 2, 29)), DayKind::Hl2);
    EXPECT_EQ(lists.dayKind(QDate(2004, 2, 28)), DayKind::Sat);
    EXPECT_FALSE(HolidayLists().isHoliday(QDate(2004, 1, 1)));
}

TEST(WorkingHours, ColumnsByNameWithoutRegardToCase)
{
    WorkingHours h;
    // The 28 columns are start, end and minimum for Sunday through Saturday, then Hl1 and Hl2,
    // then grace. Monday's start is index 3 and Hl1's minimum is 7×3+2, which is 23. Names are set
    // in lower case and read in mixed case, so matching ignores case.
    const QStringList names = WorkingHours::columnNames();
    ASSERT_EQ(names.size(), 28);
    EXPECT_EQ(names.first(), "T_SUNS");
    EXPECT_EQ(names[names.size() - 2], "T_HL2MINT");
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(h.setColumn(names[i].toLower(), QString::number(i)));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(h.column(names[i]), QString::number(i)) << names[i].toStdString();
    EXPECT_EQ(h[DayKind::Mon].start, "3");
    EXPECT_EQ(h[DayKind::Hl1].minWork, "23");
    EXPECT_EQ(h.column(u"T_MonS"), "3");
    EXPECT_EQ(h.column(u"T_Hl1MinT"), "23");
    EXPECT_EQ(h.column(u"T_Grace"), "27");
    // T_NAME is not an hours column, so setColumn refuses it and column gives nullopt for unknown
    // names.
    EXPECT_FALSE(h.setColumn(u"T_NAME", "x"));
    EXPECT_FALSE(h.column(u"T_MONX").has_value());
}

TEST(WorkingHours, SeedRows)
{
    const ShiftRow seed = defaultShiftSeed();
    const ShiftRow added = newShiftRow("Night");
    const AttendanceSetting setting = attendanceSettingSeed();
    EXPECT_EQ(seed.T_DESC, "Default Shift");
    EXPECT_EQ(added.T_NAME, "Night");
    struct Case { const WorkingHours* hours; DayKind kind; const char* start; const char* end; const char* minWork; };
    // All three seeds carry grace "15". The default shift closes on Sunday and Hl2, a new shift
    // has no minimum, and the attendance setting seed closes on Saturday.
    const Case cases[] = {
        {&seed.hours, DayKind::Fri, "08:30", "17:00", "08:30"}, {&seed.hours, DayKind::Sat, "08:30", "13:00", "04:30"},
        {&seed.hours, DayKind::Sun, "00:00", "00:00", "00:00"}, {&seed.hours, DayKind::Hl2, "00:00", "00:00", "00:00"},
        {&added.hours, DayKind::Mon, "08:30", "18:00", "00:00"}, {&added.hours, DayKind::Sat, "08:30", "13:30", "00:00"},
        {&setting.hours, DayKind::Wed, "08:30", "17:30", "00:00"}, {&setting.hours, DayKind::Sat, "00:00", "00:00", "00:00"},
    };
    for (const Case& c : cases) {
        const DayHours& d = (*c.hours)[c.kind];
        EXPECT_EQ(d.start, c.start);
        EXPECT_EQ(d.end, c.end);
        EXPECT_EQ(d.minWork, c.minWork);
        EXPECT_EQ(c.hours->T_GRACE, "15");
    }
}

TEST(ShiftTable, FirstRowOfADuplicatedNameWins)
{
    ShiftRow second = newShiftRow("Twice");
    second.hours[DayKind::Mon].start = "10:00";
    // The first row of a repeated name is returned, and an empty name returns the very same object
    // as "Default".
    const ShiftTable table({newShiftRow("Twice"), second, defaultShiftSeed()});
    EXPECT_EQ(table.find("Twice").hours[DayKind::Mon].start, "08:30");
    EXPECT_EQ(&table.find(""), &table.find("Default"));
}
