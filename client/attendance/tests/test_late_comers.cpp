/*
 * Tests the late-comer figures: the five-character percentage text, the per-department counts and
 * rates that TDeptLateComers::prepare computes for a date range, its two report modes, and
 * TLateComerByStaff's per-person list by name or by card. The fixture replaces the seeded
 * departments with four whose card-holder counts are 4, 3, 1 and 0. It then adds late days on 8, 9
 * and 12 March.
 */
#include "AttendanceFixture.h"

#include "client/attendance/LateComerReports.h"

#include <gtest/gtest.h>

namespace gv::client::attendance::test {

TEST(LatePercentage, FormsOfTheFiveCharacterColumn)
{
    const struct {
        int part, whole;
        const char* shown;
    } cases[] = {{1, 4, "25.00"}, {1, 3, "33.33"}, {1, 1, "100.0"}, {2, 3, "66.67"}, {0, 5, "0.00"}, {3, 0, "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(latePercentage(c.part, c.whole), c.shown) << c.part << "/" << c.whole;
}

class LateComerTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        // The seeded departments are removed so that only the four below take part.
        db::Query(db(), QStringLiteral("DELETE FROM %1").arg(db().tableName("CDEPART"))).execute();
        for (const char* d : {"FOUR", "THREE", "ONE", "NOBODY"})
            insert("CDEPART", {{"T_NAME", d}, {"T_DESC", d}});
        for (const char* c : {"000001", "000002", "000003", "000004"})
            holder(c, "FOUR");
        for (const char* c : {"000011", "000012", "000013"})
            holder(c, "THREE");
        holder("000021", "ONE");
        const std::map<QString, QString> late{{"LATEIN", "1"}};
        dayRow("2004/03/08", "000001", "A", "FOUR", "Late In", late);
        dayRow("2004/03/08", "000011", "O'Hara", "THREE", "Late In", {{"LATEIN", "1"}, {"REASONTIMEIN", "rain"},
                                                                      {"TIMEIN", "09:05"}});
        dayRow("2004/03/09", "000011", "O'Hara", "THREE", "Good");
        dayRow("2004/03/09", "000021", "C", "ONE", "Late In", late);
        dayRow("2004/03/12", "000021", "C", "ONE", "Late In", late);  // outside the range
    }
};

// The figures of both modes: per department and late date, and per department.
TEST_P(LateComerTest, DepartmentCountsAndPercentages)
{
    TDeptLateComers d;
    ASSERT_TRUE(d.prepare(db(), QDate(2004, 3, 8), QDate(2004, 3, 10)));
    QStringList days;
    for (const DeptLateDay& x : d.days())
        days << QStringLiteral("%1 %2 %3/%4 %5").arg(x.dept, x.date).arg(x.lateComers).arg(x.people).arg(x.percentage);
    // Departments come in descending name order, each listing the dates in range that have any
    // late comer, latest first; people is the department's card-holder count.
    EXPECT_EQ(days, QStringList({"THREE 2004/03/09 0/3 0.00", "THREE 2004/03/08 1/3 33.33",
                                 "ONE 2004/03/09 1/1 100.0", "ONE 2004/03/08 0/1 0.00",
                                 "NOBODY 2004/03/09 0/0 0.00", "NOBODY 2004/03/08 0/0 0.00",
                                 "FOUR 2004/03/09 0/4 0.00", "FOUR 2004/03/08 1/4 25.00"}));
    QStringList percentages;
    for (const DeptLatePercentage& x : d.percentages())
        percentages << QStringLiteral("%1 %2/%3 %4").arg(x.dept).arg(x.lateComers).arg(x.people).arg(x.percentage);
    // Card holders times late dates: late-comer days over possible days.
    EXPECT_EQ(percentages, QStringList({"THREE 1/6 16.67", "ONE 1/2 50.00", "NOBODY 0/0 0.00", "FOUR 1/8 12.50"}));

    const auto count = d.report(db(), false, QDate(2004, 3, 20));
    EXPECT_EQ(count.title, "NUMBER OF LATE COMER BY DEPARTMENT");
    EXPECT_FALSE(count.showTotal);
    const auto lines = linesOf(count);
    ASSERT_EQ(lines.size(), 8u);
    // Count mode numbers its eight lines from 1 and shows date, department and late count, with no
    // total.
    EXPECT_EQ(lines[1].cells, QStringList({"2", "2004/03/08", "THREE", "1"}));
    const auto pct = linesOf(d.report(db(), true, QDate(2004, 3, 20)));
    ASSERT_EQ(pct.size(), 4u);
    // Percentage mode has one line per department with its rate.
    EXPECT_EQ(pct[1].cells, QStringList({"ONE", "50.00"}));

    // A range with no late day makes prepare fail and clears the days found by the earlier call.
    EXPECT_FALSE(d.prepare(db(), QDate(2004, 3, 10), QDate(2004, 3, 11)));
    EXPECT_TRUE(d.days().empty());
}

TEST_P(LateComerTest, ByStaffNameOrCard)
{
    TLateComerByStaff byName(QDate(2004, 3, 1), QDate(2004, 3, 31), true, "O'Hara");
    ASSERT_TRUE(byName.hasRows(db()));
    const auto r = byName.report(db(), QDate(2004, 3, 20));
    // The title puts the uppercased name after a double space; each line shows number, date, time
    // in and reason.
    EXPECT_EQ(r.title, "LATE COMER LIST FOR  O'HARA");
    const auto lines = linesOf(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].cells, QStringList({"1", "2004/03/08", "09:05", "rain"}));

    TLateComerByStaff byCard(QDate(2004, 3, 1), QDate(2004, 3, 31), false, "000021");
    EXPECT_EQ(byCard.listTitle(), "LATE COMER LIST FOR CARD NUMBER  000021");
    // Card 000021 has two March late days, on the 9th and the 12th.
    EXPECT_EQ(linesOf(byCard.report(db(), QDate(2004, 3, 20))).size(), 2u);
    // A card text carrying quotes and an OR clause still finds no row.
    EXPECT_FALSE(TLateComerByStaff(QDate(2004, 3, 1), QDate(2004, 3, 31), false, "000001' OR '1'='1").hasRows(db()));
}

GV_ON_BOTH_ENGINES(LateComerTest);

}  // namespace gv::client::attendance::test
