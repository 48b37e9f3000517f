/*
 * Checks the daily and monthly attendance reports against a small set of day rows: the rows each
 * criteria object selects, the header text, both CSV exports byte for byte, the monthly list and
 * analysis layouts, and a rendered PDF. DailyReportTest seeds five CCTIMECS rows, four of them
 * inside the 8–9 March range most cases use. keysOf turns a report's line source into "date card"
 * keys so row order can be compared. Each test runs once per database engine.
 */
#include "AttendanceFixture.h"

#include "client/attendance/DailyAttendanceReport.h"
#include "client/attendance/MonthlyAttendanceReport.h"
#include "testsupport/WindowShot.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gv::client::attendance::test {

namespace {

using Types = std::array<bool, DayTypeCount>;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so the byte comparison fails instead of
    // throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class DailyReportTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        // SALES is added so the department case has an entry to pick from departmentEntries().
        insert("CDEPART", {{"T_NAME", "SALES"}, {"T_DESC", "Sales"}});
        dayRow("2004/03/08", "000102", "Bob", "SALES", "Late In(Good)", {{"LATEIN", "1"}, {"TIMEIN", "09:10"}});
        dayRow("2004/03/08", "000101", "Ann", "EDP", "Early In+Late Out(Good)+OT",
               {{"EARLYIN", "1"}, {"LATEOUT", "1"}, {"OT", "1"}, {"WORKEDH", "09:30"}, {"OTH", "00:45"}});
        dayRow("2004/03/09", "000101", "Ann", "EDP", "Absent", {{"ABSENT", "1"}});
        dayRow("2004/03/09", "000103", "O'Neil", "SALES", "Good");
        dayRow("2004/03/10", "000101", "Ann", "EDP", "Good");  // outside the range below
    }

    static QStringList keysOf(const gv::reports::Report& r)
    {
        QStringList out;
        // Pulls lines until next() returns an empty result.
        while (auto l = r.lines->next())
            out << l->cells[1] + u' ' + l->cells[2];  // date, card
        return out;
    }
};

// Each selection runs with bound values and gives the rows in its order.
TEST_P(DailyReportTest, SelectionsReturnTheirRowsInOrder)
{
    // Takes the first entry text containing "SALES" and checks that departmentCode reads the bare
    // code back out of it.
    const QString sales = departmentEntries(db()).filter("SALES").value(0);
    ASSERT_EQ(departmentCode(sales), "SALES");
    struct Case {
        const char* name;
        DailyCriteria c;
        QStringList rows;
    };
    DailyCriteria all;
    all.from = QDate(2004, 3, 8);
    all.to = QDate(2004, 3, 9);
    DailyCriteria cards = all;
    cards.cardRange = TextRange{"000101", "000101"};
    DailyCriteria dept = all;
    dept.departmentEntry = sales;
    dept.sortOrder = 1;
    // With two types ticked, a row having either one is kept: Ann's overtime day and Bob's late
    // day.
    DailyCriteria lateOrOt = all;
    lateOrOt.allTypes = false;
    lateOrOt.types[int(DayType::LateComer)] = true;
    lateOrOt.types[int(DayType::OverTime)] = true;
    // allTypes off with no type ticked adds no type condition, so every row in range stays rather
    // than none.
    DailyCriteria noType = all;
    noType.allTypes = false;
    DailyCriteria quoted = all;
    quoted.nameRange = TextRange{"O'Neil", "O'Neil"};
    DailyCriteria byName = all;
    byName.sortOrder = 3;
    // Expected keys are in report order: by default Ann's two days come before Bob's and O'Neil's,
    // so card then date, and the 10 March row never appears.
    const Case cases[] = {
        {"every don't care: the range by card and date", all,
         {"2004/03/08 000101", "2004/03/09 000101", "2004/03/08 000102", "2004/03/09 000103"}},
        {"card range", cards, {"2004/03/08 000101", "2004/03/09 000101"}},
        {"department", dept, {"2004/03/08 000102", "2004/03/09 000103"}},
        {"late comer or over time", lateOrOt, {"2004/03/08 000101", "2004/03/08 000102"}},
        {"no type box: no type condition", noType,
         {"2004/03/08 000101", "2004/03/09 000101", "2004/03/08 000102", "2004/03/09 000103"}},
        {"name with an apostrophe", quoted, {"2004/03/09 000103"}},
        {"by name", byName, {"2004/03/08 000101", "2004/03/09 000101", "2004/03/08 000102", "2004/03/09 000103"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDailyAttendanceReport report(c.c);
        // The condition text may hold a quote only as part of a "= '1'" flag test; dates, cards
        // and names such as O'Neil must reach the query as bound values.
        EXPECT_FALSE(report.conditions().first.contains('\'') && !report.conditions().first.contains("= '1'"));
        EXPECT_TRUE(report.hasRows(db()));
        EXPECT_EQ(keysOf(report.report(db(), QDate(2004, 3, 20))), c.rows);
    }
    // A card range that no row falls in makes hasRows false.
    DailyCriteria none = all;
    none.cardRange = TextRange{"000200", "000299"};
    EXPECT_FALSE(TDailyAttendanceReport(none).hasRows(db()));
}

TEST_P(DailyReportTest, HeaderRepeatsTheSelection)
{
    DailyCriteria c;
    c.from = QDate(2004, 3, 8);
    c.to = QDate(2004, 3, 9);
    c.cardRange = TextRange{"000101", "000105"};
    c.allTypes = false;
    c.types[int(DayType::LateLeaver)] = true;
    c.types[int(DayType::Absentee)] = true;
    // headerFields shows dates as dd/MM/yyyy, an unset name range as "-", no department as "All",
    // and the ticked types joined with ", " in type order, keeping the double space of "Late
    // Leaver".
    const auto h = TDailyAttendanceReport(c).headerFields({});
    const std::map<QString, QString> m(h.begin(), h.end());
    EXPECT_EQ(m.at("From Date"), "08/03/2004");
    EXPECT_EQ(m.at("Card No From"), "000101");
    EXPECT_EQ(m.at("Staff Name From"), "-");
    EXPECT_EQ(m.at("Department"), "All");
    EXPECT_EQ(m.at("Transaction Type"), "Late  Leaver, Absentee/On-Leave");
    // With allTypes off and no type ticked, the last header field is empty.
    c.types = {};
    const auto empty = TDailyAttendanceReport(c).headerFields({});
    EXPECT_EQ(empty.back().second, "");
}

TEST_P(DailyReportTest, CsvFilesByteForByte)
{
    QTemporaryDir dir;
    DailyCriteria c;
    c.from = QDate(2004, 3, 9);
    c.to = QDate(2004, 3, 9);
    // A month row whose name holds double quotes, to check quoting in the monthly export.
    insert("CMTIME", {{"T_MONTH", "2004/03"}, {"CARDNO", "000101"}, {"NAME", "Ann \"Jr\""}, {"STAFF", "S1"},
                      {"JOB", "Clerk"}, {"DEPT", "EDP"}, {"EICOUNT", "01"}, {"EOCOUNT", "00"}, {"LICOUNT", "02"},
                      {"LOCOUNT", "00"}, {"ICCOUNT", "00"}, {"ABCOUNT", "01"}, {"NWCOUNT", "08"}, {"OTCOUNT", "01"},
                      {"TOTALWH", "160:00"}, {"TOTALOT", "000:45"}});
    const QString daily = dir.filePath("TimeAttData.csv");
    // Only the two 9 March rows are exported, and the return value is that row count; every field
    // is quoted and each record ends in CRLF.
    EXPECT_EQ(TDailyAttendanceReport(c).exportCsv(db(), daily), 2);
    EXPECT_EQ(fileBytes(daily),
              QByteArray("\"2004/03/09\",\"00:00\",\"00:00\",\"00:00\",\"00:00\",\"000101\",\"Ann\",\"EDP\",\"Clerk\","
                         "\"\",\"Absent\",\"00:00\",\"00:00\"\r\n"
                         "\"2004/03/09\",\"00:00\",\"00:00\",\"00:00\",\"00:00\",\"000103\",\"O'Neil\",\"SALES\","
                         "\"Clerk\",\"\",\"Good\",\"00:00\",\"00:00\"\r\n"));
    const QString monthly = dir.filePath("MonthlyTimeAttData.csv");
    EXPECT_EQ(TMonthlyAttendanceReport(MonthlyCriteria{}).exportCsv(db(), monthly), 1);
    // Inner double quotes are doubled, so the name is written as "Ann ""Jr""".
    EXPECT_EQ(fileBytes(monthly), QByteArray("\"2004/03\",\"000101\",\"Ann \"\"Jr\"\"\",\"S1\",\"Clerk\",\"EDP\",\"01\","
                                             "\"00\",\"02\",\"00\",\"00\",\"01\",\"08\",\"01\",\"160:00\",\"000:45\"\r\n"));
    // Python's CSV reader must give the original name back, showing the file reads as standard
    // CSV.
    const auto rows = reports::test::readCsvWithPython(monthly);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "Ann \"Jr\"");
}

TEST_P(DailyReportTest, MonthlyListAndAnalysis)
{
    monthRow("2004/03", "000102", "Bob", "SALES", {{"LICOUNT", "01"}});
    monthRow("2004/03", "000101", "Ann", "EDP", {{"EICOUNT", "01"}});
    MonthlyCriteria list;
    EXPECT_TRUE(TMonthlyAttendanceReport(list).hasRows(db()));
    // Month rows come out by card, Ann before Bob although she was inserted after him, with 15
    // cells in portrait.
    const auto listLines = linesOf(TMonthlyAttendanceReport(list).report(db(), QDate(2004, 4, 1)));
    ASSERT_EQ(listLines.size(), 2u);
    EXPECT_EQ(listLines[0].cells[1], "000101");
    EXPECT_EQ(listLines[0].cells.size(), 15);
    MonthlyCriteria wide = list;
    wide.landscape = true;
    // In landscape the fifth cell is the job.
    EXPECT_EQ(linesOf(TMonthlyAttendanceReport(wide).report(db(), QDate(2004, 4, 1)))[0].cells[4], "Clerk");

    MonthlyCriteria analysis;
    analysis.analysis = true;
    // The department entry limits the analysis to SALES holders; band 0 marks a month line and
    // band 1 a day line, whose second cell is the time in.
    analysis.departmentEntry = departmentEntries(db()).filter("SALES").value(0);
    const auto r = TMonthlyAttendanceReport(analysis).report(db(), QDate(2004, 4, 1));
    EXPECT_EQ(r.title, "Monthly Time Attendance Analysis Report");
    const auto lines = linesOf(r);
    // Bob's month line, then his one March day (not O'Neil's, of the same department).
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].band, 0);
    EXPECT_EQ(lines[0].cells[1], "000102");
    EXPECT_EQ(lines[1].band, 1);
    EXPECT_EQ(lines[1].cells[0], "2004/03/08");
    EXPECT_EQ(lines[1].cells[1], "09:10");

    MonthlyCriteria nobody;
    // Staff values are "S" plus the card and sort before "X", so the X–Y range matches nothing.
    nobody.staffRange = TextRange{"X", "Y"};
    EXPECT_FALSE(TMonthlyAttendanceReport(nobody).hasRows(db()));
}

// The daily report as a PDF, read back with pdftotext.
TEST_P(DailyReportTest, DailyReportPdf)
{
    // A known company name is set so it can be found in the page header text.
    db::Query(db(), QStringLiteral("UPDATE %1 SET T_COMP = 'Gardova Test Company'").arg(db().tableName("CPARAMCS")))
        .execute();
    DailyCriteria c;
    c.from = QDate(2004, 3, 8);
    c.to = QDate(2004, 3, 9);
    QDir().mkpath(gv::test::artifactDir());
    // The PDF is kept in the artifact directory as one file per engine, so both runs can be
    // inspected.
    const QString path = gv::test::artifactDir() + QStringLiteral("/daily-attendance-report-%1.pdf")
                                                        .arg(GetParam() == db::Engine::SQLite ? "sqlite" : "postgresql");
    const QString text = reports::test::pdfTextOf(TDailyAttendanceReport(c).report(db(), QDate(2004, 3, 20)), path);
    ASSERT_FALSE(text.isEmpty());
    for (const char* s : {"Time Attendance Report", "Gardova Test Company", "08/03/2004", "Work Hour", "Early In+Late Out",
                          "O'Neil", "Total Record(s)"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    // The count must follow the label, matching the four rows of 8–9 March.
    EXPECT_TRUE(text.contains(QRegularExpression("Total Record\\(s\\) :\\s*4"))) << text.toStdString();
}

// Instantiates the parameterised tests for each database engine; GetParam() gives the engine in
// use.
GV_ON_BOTH_ENGINES(DailyReportTest);

}  // namespace gv::client::attendance::test
