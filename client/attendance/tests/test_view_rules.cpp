/*
 * Tests the attendance window rules that need no form: which buttons each daily and monthly view
 * mode shows, the rebuild busy check and the requests it sends through a command callback, and the
 * find-key and authorised-time helpers. It also tests re-evaluating a stored day after its
 * authorised times change, and setting reasons with DBF export. The first three tests run without
 * a database; the ViewDataTest cases run per engine on the attendance fixture.
 */
#include "AttendanceFixture.h"

#include "attendance/rebuild/StoredDayReevaluation.h"
#include "client/attendance/AttendanceDbfExport.h"
#include "client/attendance/AttendanceViewRules.h"
#include "client/reports/ReportSource.h"
#include "common/Dbf.h"
#include "common/db/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gv::client::attendance::test {

TEST(AttendanceViewRules, ModesHideTheirButtons)
{
    const DailyViewButtons browse = dailyViewButtons(DailyViewMode::Browse);
    EXPECT_FALSE(browse.refresh || browse.report || browse.exportDbf || browse.monthly || browse.workingHours ||
                 browse.rebuild || browse.find || browse.reasonIn || browse.reasonOut);
    const DailyViewButtons report = dailyViewButtons(DailyViewMode::Report);
    EXPECT_TRUE(report.refresh && report.report);
    EXPECT_FALSE(report.monthly || report.workingHours || report.rebuild || report.exportDbf || report.find ||
                 report.reasonIn || report.reasonOut);
    const DailyViewButtons edit = dailyViewButtons(DailyViewMode::Edit);
    EXPECT_TRUE(edit.refresh && edit.report && edit.exportDbf && edit.monthly && edit.workingHours && edit.rebuild &&
                edit.find && edit.reasonIn && edit.reasonOut);

    const MonthlyViewButtons m = monthlyViewButtons(MonthlyViewMode::Browse);
    EXPECT_FALSE(m.rebuild || m.report || m.refresh || m.exportDbf);
    const MonthlyViewButtons mr = monthlyViewButtons(MonthlyViewMode::Report);
    EXPECT_TRUE(mr.report && mr.refresh && !mr.rebuild && !mr.exportDbf);
    EXPECT_FALSE(monthlyViewButtons(MonthlyViewMode::FromDailyNoReport).report);
    EXPECT_TRUE(monthlyViewButtons(MonthlyViewMode::FromDaily).rebuild);
}

TEST(AttendanceViewRules, BusyCheckAndRequests)
{
    std::vector<std::pair<QString, QString>> sent;
    std::map<QString, link::CommandReply> replies{{"SR3", {true, "1", true}}, {"SR4", {true, "0", true}}};
    // The stub records each code, marked with "?" when a reply is awaited, and answers from the
    // replies map.
    TRebuildBusyCheck check([&](const QString& code, const QString& data, bool wait) {
        sent.push_back({code + (wait ? "?" : ""), data});
        return replies[code];
    });
    EXPECT_TRUE(check.dailyPending());
    EXPECT_FALSE(check.monthlyPending());
    replies["SR3"] = {false, "", false};  // unanswered: not pending
    // anyPending still asks both codes, as the six sent entries below show.
    EXPECT_FALSE(check.anyPending());
    check.requestDaily(QDate(2004, 3, 1), QDate(2030, 1, 31), 1);
    check.requestMonthly(2004, 3);
    ASSERT_EQ(sent.size(), 6u);  // SR3, SR4, then both again
    // SR1 data is the from and to dates as yyyyMMdd followed by the number, so 2004-03-01,
    // 2030-01-31 and 1 give "20040301203001311"; it is sent without waiting.
    EXPECT_EQ(sent[4], std::make_pair(QString("SR1"), QString("20040301203001311")));
    EXPECT_EQ(sent[5], std::make_pair(QString("SR2"), QString("2004/03")));
    // With no callback nothing is pending.
    EXPECT_FALSE(TRebuildBusyCheck({}).anyPending());
}

TEST(AttendanceViewRules, FindKeyAndAuthorisedTimes)
{
    EXPECT_EQ(findKey(true, QDate(2004, 3, 8), ""), QStringList({"2004/03/08", "000000"}));
    // By card, the card comes first, padded to six with blanks turned to zeros so "12 4" gives
    // "120400", and the date second; by date, an empty card becomes "000000".
    EXPECT_EQ(findKey(false, QDate(2004, 3, 8), "12 4"), QStringList({"120400", "2004/03/08"}));

    AuthorisedTimes a = AuthorisedTimes::fromRow("08:00", "00:00");
    // "00:00" as the out time marks that there is no out time.
    EXPECT_TRUE(a.noOut);
    EXPECT_EQ(a.in(), "08:00");
    EXPECT_EQ(a.out(), "00:00");  // none, not the in time
    a.noOut = false;
    a.outHour = 7;
    // keepOrder raises an out hour of 7, which is below the 08:00 in time, to the in time.
    a.keepOrder();
    EXPECT_EQ(a.out(), "08:00");
    EXPECT_EQ(AuthorisedTimes::fromRow("17:05", "18:30").out(), "18:30");
}

using ViewDataTest = AttendanceTest;

// The edit mode's authorised-time change on a "Default" Monday.
TEST_P(ViewDataTest, AuthorisedTimeChangeReevaluatesTheDay)
{
    dayRow("2004/03/08", "000101", "Ann", "EDP", "Absent",
           {{"T_SHIFT", "Default"}, {"STATUS", "0000010000"}, {"ABSENT", "1"}, {"TIMEIN", "08:50"}});
    AuthorisedTimes a = AuthorisedTimes::fromRow("00:00", "00:00");
    a.inHour = 8;
    a.noOut = false;
    a.outHour = 17;
    a.outMinute = 30;
    QString error;
    // The stored Absent day is re-evaluated with 08:00–17:30 and must be rewritten with the new
    // status, worked and overtime hours, the authorised times and ABSENT cleared, while TIMEIN
    // stays 08:50.
    ASSERT_TRUE(gv::attendance::rebuild::reevaluateStoredDay(db(), "2004/03/08", "000101", a.in(), a.out(), &error))
        << error.toStdString();
    const auto rows = reports::queryRows(db(), "SELECT * FROM " + db().tableName("CCTIMECS"),
                                         {"STATSTR", "WORKEDH", "OTH", "TIMEIN", "ATIMEIN", "ATIMEOUT", "ABSENT"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], QStringList({"Early In+Late Out(Good)+OT", "09:30", "00:45", "08:50", "08:00", "17:30", "0"}));
}

TEST_P(ViewDataTest, ReasonsAndDbfExport)
{
    dayRow("2004/03/09", "000102", "Bob \"B\"", "EDP", "Good", {{"ICOMP", "1"}, {"STATUS", "0000100000"}});
    dayRow("2004/03/08", "000101", "Ann", "EDP", "Absent");
    db::Table t(db(), "CCTIMECS");
    // The I_CDATE index makes the first record the 8 March row, though it was inserted second.
    t.setIndexName("I_CDATE");
    t.open();
    // A 60-character reason for the time in is cut to 50.
    ASSERT_TRUE(setReason(t, true, QString(60, u'x')));
    EXPECT_EQ(t.fieldText("REASONTIMEIN").trimmed(), QString(50, u'x'));
    EXPECT_EQ(t.fieldText("CARDNO").trimmed(), "000101");

    QTemporaryDir dir;
    std::vector<QString> steps;
    const QString path = dir.filePath("TimeAtt.DBF");
    // The callback gets the record number and the total for each exported record.
    EXPECT_EQ(exportToDbf(t, dailyDbfExport(), path, [&](int n, int total) { steps.push_back(exportProgressText(n, total)); }),
              2);
    EXPECT_EQ(steps, std::vector<QString>({"Processing -> 1/2", "Processing -> 2/2"}));
    dbf::Table out = dbf::Table::open(path);
    ASSERT_EQ(out.fields().size(), 20u);
    EXPECT_EQ(out.fields()[0].name, "F_DATE");
    EXPECT_EQ(out.fields()[19].name, "F_INCOMP");
    EXPECT_EQ(out.fields()[8].width, 35);
    ASSERT_EQ(out.recordCount(), 2u);
    EXPECT_EQ(out.value(0, "F_DATE").trimmed(), "2004/03/08");
    // Quotes in the name are written as they are.
    EXPECT_EQ(out.value(1, "F_NAME").trimmed(), "Bob \"B\"");
    EXPECT_EQ(out.value(1, "F_INCOMP"), "1");

    db::Table empty(db(), "CMTIME");
    empty.setIndexName("I_NDATE");
    empty.open();
    // An empty table exports no record and creates no file.
    EXPECT_EQ(exportToDbf(empty, monthlyDbfExport(), dir.filePath("MTimeAtt.DBF")), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("MTimeAtt.DBF")));
    EXPECT_EQ(monthlyDbfExport().columns.back().first.name, "F_TOTALOT");
}

GV_ON_BOTH_ENGINES(ViewDataTest);

}  // namespace gv::client::attendance::test
