/*
 * Exercises TLeaveRecords and TLeaveTypes against the fixture database. The tests cover adding and
 * removing leave on a day, which re-evaluates only that attendance day, and refusals that leave
 * the table unchanged. They also cover the new-record defaults, how stored choices read back, the
 * leave-type messages and the leave report's bound selection. SetUp opens the leave, leave-type
 * and attendance tables and starts the leave list in card-then-date order.
 */
#include "client/attendance_edit/AttendanceEditReports.h"
#include "client/attendance_edit/LeaveRecords.h"
#include "client/attendance_edit/LeaveTypes.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Query.h"
#include "common/db/Table.h"

#include <gtest/gtest.h>

namespace gv::client::attendance_edit::test {
namespace {

using gv::MessageKind;

class LeaveRecordsTest : public client::test::GardovaDBTest {
protected:
    void SetUp() override
    {
        GardovaDBTest::SetUp();
        // When the fixture skips the test, no tables are opened and no records object is built.
        if (IsSkipped())
            return;
        for (ClientTable t : {ClientTable::Leave, ClientTable::LeaveType, ClientTable::TimeAtt})
            module->openTable(t);
        // Starts in card-then-date order, which is the order modify and remove build their keys in
        // until find changes it.
        module->table(ClientTable::Leave).setIndexName("I_MNAME");
        records = std::make_unique<TLeaveRecords>(*module, boxes, clock);
    }
    void TearDown() override
    {
        // The records object holds references into the module, so it is released before the
        // fixture tears the module down.
        records.reset();
        GardovaDBTest::TearDown();
    }

    // A day row as the rebuild leaves it.
    void addDayRow(const QString& date, const QString& in, const QString& out, const QString& status,
                   const QString& statstr)
    {
        // Authorised times of "00:00" count as not entered, so the re-evaluation works from the
        // captured TIMEIN and TIMEOUT.
        addRow(ClientTable::TimeAtt, {{"T_DATE", date},       {"CARDNO", "100100"}, {"NAME", "Ann Lee"},
                                      {"T_SHIFT", "Default"}, {"TIMEIN", in},       {"TIMEOUT", out},
                                      {"ATIMEIN", "00:00"},   {"ATIMEOUT", "00:00"}, {"STATUS", status},
                                      {"STATSTR", statstr},   {"WORKEDH", "00:00"}, {"OTH", "00:00"}});
    }
    QStringList day(const QString& date)
    {
        // Returns seven texts in a fixed order: STATUS, STATSTR, ABSENT, WORKEDH, OTH, ATIMEIN,
        // TIMEIN.
        db::Query q(db(), "SELECT STATUS, STATSTR, ABSENT, WORKEDH, OTH, ATIMEIN, TIMEIN FROM CCTIMECS "
                          "WHERE T_DATE = ? AND CARDNO = ?");
        q.bind(0, date);
        q.bind(1, "100100");
        q.open();
        QStringList v;
        for (int i = 0; i < 7; ++i)
            v << q.value(i).toString();
        return v;
    }
    LeaveInput leave(QDate date)
    {
        // Starts from newRecord, so the date, "Paid" and "Full Day" defaults come along before
        // card, name and type are set.
        LeaveInput in = records->newRecord();
        in.date = date;
        in.cardNo = "100100";
        in.name = "Ann Lee";
        in.type = "AL";
        return in;
    }

    std::unique_ptr<TLeaveRecords> records;
};

TEST_P(LeaveRecordsTest, ALeaveAddedAndRemovedOnAWorkedDayReevaluatesThatDay)
{
    // Tuesday 2004/03/09, shift "Default" 08:30-17:00, minimum 08:30, grace 15.
    addDayRow("2004/03/09", "08:30", "17:30", "1001000100", "Early In+Late Out(Good)+OT");
    addDayRow("2004/03/10", "08:30", "17:30", "1001000100", "Early In+Late Out(Good)+OT");
    // Clears the change notices from setup, so only those caused by add are checked.
    notifier.names.clear();

    ASSERT_TRUE(records->add(leave(QDate(2004, 3, 9))));
    // Status and status text change to the leave, while worked hours, overtime and the captured in
    // time stay as they were.
    EXPECT_EQ(day("2004/03/09"),
              (QStringList{"1001000110", "On-Leave", "0", "09:00", "00:15", "00:00", "08:30"}));
    EXPECT_EQ(day("2004/03/10")[1], "Early In+Late Out(Good)+OT");  // the other day stays
    // The leave table's notice comes first, then the attendance table's notice from the day
    // re-evaluation.
    EXPECT_EQ(notifier.names, (QStringList{"CLEAVECS", "CCTIMECS"}));

    // Pre-answers the delete confirmation with yes.
    boxes.answerNext(true);
    ASSERT_TRUE(records->remove("100100", QDate(2004, 3, 9)));
    EXPECT_EQ(boxes.last().text, "Delete this record??");
    // Removing the leave brings back the row's earlier status and text.
    EXPECT_EQ(day("2004/03/09"),
              (QStringList{"1001000100", "Early In+Late Out(Good)+OT", "0", "09:00", "00:15", "00:00", "08:30"}));
}

TEST_P(LeaveRecordsTest, AnAbsentDayShowsItsLeaveAtOnceAndKeepsItsAbsentFlag)
{
    // With no times at all, the re-evaluation rebuilds the day as a day without swipes.
    addDayRow("2004/03/09", "00:00", "00:00", "0000010000", "Absent");
    ASSERT_TRUE(records->add(leave(QDate(2004, 3, 9))));
    // The third column, ABSENT, stays "1" after the leave is added.
    EXPECT_EQ(day("2004/03/09").mid(0, 3), (QStringList{"0000010010", "On-Leave", "1"}));
    // Changing the record keeps the mark; a leave on a day without a row changes nothing else.
    LeaveInput changed = leave(QDate(2004, 3, 9));
    changed.full = "Half Day";
    ASSERT_TRUE(records->modify(changed));
    EXPECT_EQ(records->read("100100", QDate(2004, 3, 9))->full, "Half Day");
    EXPECT_EQ(day("2004/03/09")[1], "On-Leave");
    // No attendance row exists for 2004/03/11, and add still succeeds because a missing day row
    // raises no error.
    EXPECT_TRUE(records->add(leave(QDate(2004, 3, 11))));
}

TEST_P(LeaveRecordsTest, AHolidayWithoutTimesStaysANonWorkingDayAsTheRebuildMakesIt)
{
    // A shift that works on type I holidays; the rebuild still makes a
    // holiday without swipes a non-working day.
    module->openTable(ClientTable::Shift);
    module->openTable(ClientTable::Holiday1);
    addRow(ClientTable::Shift, {{"T_NAME", "HOLWORK"}, {"T_HL1S", "08:00"}, {"T_HL1E", "12:00"}, {"T_GRACE", "15"}});
    addRow(ClientTable::Holiday1, {{"T_DATE", "0310"}, {"T_DESC", "Feast"}});
    addDayRow("2004/03/10", "00:00", "00:00", "0000001000", "Non-Working day");
    // The UPDATE has no WHERE clause; it moves the single day row to HOLWORK.
    db::Query shift(db(), "UPDATE CCTIMECS SET T_SHIFT = ?");
    shift.bind(0, "HOLWORK");
    shift.execute();
    ASSERT_TRUE(records->add(leave(QDate(2004, 3, 10))));
    // The day keeps the status and text it had as a non-working day.
    EXPECT_EQ(day("2004/03/10").mid(0, 2), (QStringList{"0000001000", "Non-Working day"}));
}

TEST_P(LeaveRecordsTest, RefusalsKeepTheTableAsItWas)
{
    // Stores one record first, so the duplicate case has something to collide with.
    ASSERT_TRUE(records->add(leave(QDate(2004, 3, 9))));
    struct Case {
        const char* card;
        QDate date;
        const char* text;
    };
    const Case cases[] = {
        {"000000", QDate(2004, 3, 9), "Invalid Card No field!"},
        {"  ", QDate(2004, 3, 9), "Invalid Card No field!"},
        {"100100", QDate(2004, 3, 9), "This record already exist in the list!"},
    };
    for (const Case& c : cases) {
        // Each refusal is tried in both list orders, because add's checks do not depend on the
        // table's index.
        for (LeaveOrder order : {LeaveOrder::CardDate, LeaveOrder::DateCard}) {
            module->table(ClientTable::Leave).setIndexName(TLeaveRecords::indexOf(order));
            LeaveInput in = leave(c.date);
            in.cardNo = c.card;
            EXPECT_FALSE(records->add(in)) << c.card;
            EXPECT_EQ(boxes.last().text, c.text);
        }
    }
    // None of the six refused adds wrote a record.
    EXPECT_EQ(module->table(ClientTable::Leave).recordCount(), 1);

    // Find: the key in the list's order; absent shows the message and the nearest.
    EXPECT_TRUE(records->find(LeaveOrder::DateCard, "100100", QDate(2004, 3, 9)));
    // 2004/03/08 has no record, so the cursor lands on the nearest key, the 2004/03/09 record
    // checked below.
    EXPECT_FALSE(records->find(LeaveOrder::CardDate, "100100", QDate(2004, 3, 8)));
    EXPECT_EQ(boxes.last().text, "Cannot find record!");
    EXPECT_EQ(module->table(ClientTable::Leave).fieldText("T_DATE"), "2004/03/09");
}

TEST_P(LeaveRecordsTest, NewRecordDefaultsAndStoredChoicesOutsideTheListReadAsTheFirst)
{
    addRow(ClientTable::LeaveType, {{"T_NAME", "SICK"}, {"T_DESC", "Sick leave"}});
    addRow(ClientTable::LeaveType, {{"T_NAME", "AL"}, {"T_DESC", "Annual leave"}});
    const LeaveInput in = records->newRecord();
    // The fixture's clock reads 2004/03/09.
    EXPECT_EQ(in.date, QDate(2004, 3, 9));
    EXPECT_EQ(in.cardNo, "000000");
    // "AL" sorts before "SICK", so it becomes the default type.
    EXPECT_EQ(in.type, "AL");
    EXPECT_EQ(in.paid, "Paid");
    EXPECT_EQ(in.full, "Full Day");
    // T_PAID "Y" is not one of the choices, so it reads back as "Paid"; "Half Day" is one of them
    // and reads back unchanged.
    addRow(ClientTable::Leave, {{"T_INDEX", "100100" "2004/03/12"}, {"T_INDEX2", "2004/03/12" "100100"},
                                {"T_CARDNO", "100100"}, {"T_DATE", "2004/03/12"}, {"T_PAID", "Y"},
                                {"T_FULL", "Half Day"}});
    const auto read = records->read("100100", QDate(2004, 3, 12));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->paid, "Paid");
    EXPECT_EQ(read->full, "Half Day");
}

TEST_P(LeaveRecordsTest, LeaveTypesRefuseOnAnEmptyListWithTheirOwnTexts)
{
    TLeaveTypes types(*module, boxes);
    // On an empty list, editing is refused with the text given by listTexts.
    EXPECT_FALSE(types.mayModify());
    EXPECT_EQ(boxes.last().text, "No record found in the LeaveTypement List!");
    EXPECT_FALSE(types.remove("AL"));
    EXPECT_EQ(boxes.last().text, "No record found in the Leave List!");
    EXPECT_FALSE(types.add("  ", "x"));
    EXPECT_EQ(boxes.last().text, "Can not leave blank in the LeaveType Name field!");
    EXPECT_TRUE(types.add("ANNUALLEAVE-LONG", "Annual"));
    // The name was cut to 12 characters: "ANNUALLEAVE-LONG" becomes "ANNUALLEAVE-".
    EXPECT_TRUE(types.description("ANNUALLEAVE-"));  // cut to 12
}

TEST_P(LeaveRecordsTest, LeaveReportBindsEachChosenGroupAndSaysWhenNothingIsFound)
{
    module->openTable(ClientTable::Depart);
    addRow(ClientTable::Depart, {{"T_NAME", "SALES"}, {"T_DESC", "Sales team"}});
    const QStringList entries = AttendanceEditReports::departmentEntries(module->database());
    // An entry shows the name padded to 12 characters in parentheses, followed by the description.
    const qsizetype sales = entries.indexOf("(SALES       ) Sales team");
    ASSERT_GE(sales, 0) << entries.join(u'|').toStdString();
    // Makes four records: cards 100100 (SALES) and 100200 (EDP), each on days 8 and 9.
    for (const QString& card : {"100100", "100200"})
        for (int d : {8, 9}) {
            LeaveInput in = leave(QDate(2004, 3, d));
            in.cardNo = card;
            in.department = card == u"100100" ? "SALES" : "EDP";
            ASSERT_TRUE(records->add(in));
        }
    LeaveReportSelection s;
    s.from = QDate(2004, 3, 9);
    s.to = QDate(2004, 3, 31);
    s.department = entries[sales];
    const BoundSql sql = AttendanceEditReports::leaveSelection(module->database(), s, "*");
    // The department reaches the query as a bound value, not as text inside the SQL.
    EXPECT_FALSE(sql.sql.contains("SALES"));
    EXPECT_EQ(sql.binds, (QVariantList{"2004/03/09", "2004/03/31", "SALES"}));

    auto report = AttendanceEditReports::leaveReport(module->database(), s, QDate(2004, 3, 9));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title, "Leave Database Report");
    int lines = 0;
    while (auto l = report->lines->next()) {
        ++lines;
        EXPECT_EQ(l->cells.at(2), "100100");
        EXPECT_EQ(l->cells.at(3), "2004/03/09");
    }
    // Only one line is left: the date range drops day 8 and the department drops card 100200.
    EXPECT_EQ(lines, 1);

    s.cards = TextRange{"100300", "999999"};
    // A card range that matches no leave gives no report.
    EXPECT_FALSE(AttendanceEditReports::leaveReport(module->database(), s, QDate(2004, 3, 9)));
}

GV_ON_BOTH_ENGINES(LeaveRecordsTest);

}  // namespace
}  // namespace gv::client::attendance_edit::test
