/*
 * Checks TShifts against the shift table and the working-hours listing report. The fixture table
 * already holds the "Default" shift, so one add leaves two rows and "Default" cannot be deleted.
 * Each test opens the shift table and builds a TShifts on the fixture's module and message boxes,
 * then releases it before the fixture's teardown.
 */
#include "client/attendance_edit/AttendanceEditReports.h"
#include "client/attendance_edit/Shifts.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Table.h"

#include <gtest/gtest.h>

namespace gv::client::attendance_edit::test {
namespace {

using gv::attendance::DayKind;

class ShiftsTest : public client::test::GardovaDBTest {
protected:
    void SetUp() override
    {
        GardovaDBTest::SetUp();
        if (IsSkipped())
            return;
        module->openTable(ClientTable::Shift);
        shifts = std::make_unique<TShifts>(*module, boxes);
    }
    void TearDown() override
    {
        // The TShifts object holds references into the module, so it is released first.
        shifts.reset();
        GardovaDBTest::TearDown();
    }
    std::unique_ptr<TShifts> shifts;
};

TEST_P(ShiftsTest, AddKeepsTheNameAsTypedCutTo12AndRefusesBlankAndExistingNames)
{
    // Leading blanks are kept and the name is cut to 12 characters.
    ASSERT_EQ(shifts->add("  NightShift-Long"), "  NightShift");
    const auto row = shifts->read("  NightShift");
    ASSERT_TRUE(row);
    // A new shift gets the defaults from newShiftRow: Monday 08:30 to 18:00, Saturday ending
    // 13:30, Sunday 00:00, minimum work 00:00 and grace "15".
    EXPECT_EQ(row->hours[DayKind::Mon].start, "08:30");
    EXPECT_EQ(row->hours[DayKind::Mon].end, "18:00");
    EXPECT_EQ(row->hours[DayKind::Sat].end, "13:30");
    EXPECT_EQ(row->hours[DayKind::Sun].end, "00:00");
    EXPECT_EQ(row->hours[DayKind::Mon].minWork, "00:00");
    EXPECT_EQ(row->hours.T_GRACE, "15");

    const std::pair<const char*, const char*> refused[] = {
        {"   ", "Cannot leave blank in the Short Name field!"},
        {"Default", "Default already in the list!!"},
        {"  NightShift-Other", "  NightShift already in the list!!"},
    };
    for (const auto& [typed, text] : refused) {
        EXPECT_FALSE(shifts->add(typed));
        EXPECT_EQ(boxes.last().text, text);
    }
    // The table holds "Default" plus the one shift that was added.
    EXPECT_EQ(module->table(ClientTable::Shift).recordCount(), 2);
}

TEST_P(ShiftsTest, ModifyWritesTheEditorsValuesAndDeleteSparesDefault)
{
    ASSERT_TRUE(shifts->add("NIGHT"));
    gv::attendance::ShiftRow edited = *shifts->read("NIGHT");
    edited.T_DESC = "Night shift";
    // The dialog keeps the end not earlier than the start.
    edited.hours[DayKind::Mon] = TShifts::interval(22, 0, 21, 0, "07:00");
    edited.hours[DayKind::Tue] = TShifts::interval(22, 0, 23, 59, "01:30");
    edited.hours.T_GRACE = "5";
    ASSERT_TRUE(shifts->modify("NIGHT", edited));
    const auto back = shifts->read("NIGHT");
    EXPECT_EQ(back->T_DESC, "Night shift");
    EXPECT_EQ(back->hours[DayKind::Mon].start, "22:00");
    EXPECT_EQ(back->hours[DayKind::Mon].end, "22:00");
    EXPECT_EQ(back->hours[DayKind::Tue].end, "23:59");
    EXPECT_EQ(back->hours[DayKind::Tue].minWork, "01:30");
    // Grace "5" is stored with two digits as "05".
    EXPECT_EQ(back->hours.T_GRACE, "05");
    // The caption is for the eye only, whatever "to" translates to.
    EXPECT_EQ(TShifts::dayCaption(back->hours[DayKind::Tue], "bis"), "22:00 bis 23:59");

    EXPECT_FALSE(shifts->remove("Default"));
    EXPECT_EQ(boxes.last().text, "You can not delete the default setting");
    // A "no" to the confirmation leaves NIGHT in place; the "yes" that follows deletes it.
    boxes.answerNext(false);
    EXPECT_FALSE(shifts->remove("NIGHT"));
    boxes.answerNext(true);
    EXPECT_TRUE(shifts->remove("NIGHT"));
    EXPECT_FALSE(shifts->read("NIGHT"));
    EXPECT_TRUE(shifts->read("Default"));
}

TEST_P(ShiftsTest, WorkingHoursListingPrintsTheSettingRow)
{
    gv::reports::Report r = AttendanceEditReports::workingHoursListing(module->database(), QDate(2004, 3, 9));
    EXPECT_EQ(r.title, "Working Hours Report");
    std::vector<QStringList> lines;
    while (auto l = r.lines->next())
        lines.push_back(l->cells);
    ASSERT_EQ(lines.size(), 9u);
    // The listing starts with Monday, so Sunday sits at index 6 and the two holiday kinds come
    // last.
    EXPECT_EQ(lines[0], (QStringList{"Monday", "08:30", "17:30", "00:00"}));
    EXPECT_EQ(lines[6], (QStringList{"Sunday", "00:00", "00:00", "00:00"}));
    EXPECT_EQ(lines[8][0], "Holiday II");
    // The footer shows the default shift's grace of 15 minutes.
    EXPECT_EQ(r.footerLines, QStringList{"Out Grace Time (Min) : 15"});
}

GV_ON_BOTH_ENGINES(ShiftsTest);

}  // namespace
}  // namespace gv::client::attendance_edit::test
