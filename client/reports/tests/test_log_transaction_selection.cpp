/*
 * Tests the transaction log selection against rows put into CTRANSCS on each database engine. The
 * fixture adds ten rows over three days. Their times sit on minute and day edges, and their names
 * hold quotes, percent signs and underscores. listed() cuts a report down to "date time" strings,
 * so each case checks both which rows appear and their order. The tests cover the date and time
 * window and each filter, sort orders, landscape and portrait columns, CSV export read back by an
 * outside parser, and the static helpers for the prepare text and list entry names.
 */
#include "client/reports/LogTransactionSelection.h"
#include "client/reports/tests/ReportsFixture.h"

#include <QFile>

namespace gv::client::reports::test {
namespace {

class LogTransactionSelectionTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // With no engine present the test is skipped, and nothing is inserted.
        if (IsSkipped())
            return;
        // One row's fields, in the order the insert below maps them to columns; the empty strings
        // leave card, department, job, controller and door blank.
        struct Row {
            const char *date, *time, *code, *card, *name, *dept, *job, *cont, *door;
        };
        // Times sit on both sides of minute edges (07:59:59 and 08:00:00, 12:00:59 and 12:01:00)
        // and at midnight of the next day, and names carry ', %, _ and ", so the window and prefix
        // tests can tell exact limits and literal matching apart.
        const Row rows[] = {
            {"2026/03/01", "07:59:59", "C0", "000101", "O'Brien", "EDP", "Clerk", "Main", "Front"},
            {"2026/03/01", "08:00:00", "C0", "000102", "50% Off", "EDP", "Clerk", "Main", "Front"},
            {"2026/03/01", "12:00:59", "C2", "000103", "A_B", "SALES", "Boss", "Main", "Back"},
            {"2026/03/01", "12:01:00", "CG", "000104", "AxB", "SALES", "Boss", "Side", "Back"},
            {"2026/03/01", "23:00:00", "C0", "000105", "50 Percent", "EDP", "Clerk", "Side", "Front"},
            {"2026/03/02", "00:00:00", "C0", "000106", "Say \"hi\", ok", "EDP", "Clerk", "Main", "Front"},
            {"2026/03/02", "10:00:00", "SG", "", "Tavrin", "", "", "", ""},
            {"2026/03/03", "09:00:00", "C0", "000107", "O'Neil", "EDP", "Clerk", "Main", "Front"},
            {"2026/03/03", "09:30:59", "C1", "000108", "Bea", "EDP", "Clerk", "Main", "Front"},
            {"2026/03/03", "09:31:00", "C0", "000109", "Cyd", "EDP", "Clerk", "Main", "Front"},
        };
        // Every row also gets the description "desc <code>", bus "00", unit "01", reader "00" and
        // shift "Day"; the column and CSV tests expect these values back.
        for (const Row& r : rows)
            insert("CTRANSCS", {{"TDATE", r.date}, {"TTIME", r.time}, {"TRANS_CODE", r.code},
                                {"TRANS_DESC", QStringLiteral("desc ") + r.code}, {"BUSNO", "00"}, {"UNITNO", "01"},
                                {"READERNO", "00"}, {"CONTNAME", r.cont}, {"DRNAME", r.door}, {"CARDNO", r.card},
                                {"NAME", r.name}, {"DEPT", r.dept}, {"JOB", r.job}, {"SHIFT", "Day"}});
    }

    // "date time" of each row the report lists, in its order.
    QStringList listed(const LogTransactionCriteria& c)
    {
        QStringList out;
        // The report is built for 2026-03-04; cells[0] and cells[1] of each printed line are its
        // date and time.
        for (const auto& l : linesOf(TLogTransactionSelection(c).report(db(), QDate(2026, 3, 4))))
            out << l.cells[0] + u' ' + l.cells[1];
        return out;
    }
};

// By default the window is the whole of each day. Because a to-time keeps its whole minute, 23:59
// reaches 23:59:59.
LogTransactionCriteria range(QDate from, QDate to, QTime fromTime = {0, 0}, QTime toTime = {23, 59})
{
    LogTransactionCriteria c;
    c.fromDate = from;
    c.toDate = to;
    c.fromTime = fromTime;
    c.toTime = toTime;
    return c;
}

TEST_P(LogTransactionSelectionTest, SelectsTheRowsOfEachFilter)
{
    const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3);
    struct Case {
        const char* what;
        LogTransactionCriteria criteria;
        QStringList expected;
    };
    std::vector<Case> cases;
    // A from-time of 08:00 drops 07:59:59. A to-time of 12:00 keeps 12:00:59 but drops 12:01:00.
    cases.push_back({"one day 08:00-12:00 keeps to the to-time", range(d1, d1, {8, 0}, {12, 0}),
                     {"2026/03/01 08:00:00", "2026/03/01 12:00:59"}});
    // The from-time limits only the first day and the to-time only the last. So 03/02 keeps both
    // 00:00:00 and 10:00:00, while 03/03 stops after 09:30:59 and 09:31:00 drops out.
    cases.push_back({"two days with times", range(d1, d3, {12, 1}, {9, 30}),
                     {"2026/03/01 12:01:00", "2026/03/01 23:00:00", "2026/03/02 00:00:00", "2026/03/02 10:00:00",
                      "2026/03/03 09:00:00", "2026/03/03 09:30:59"}});
    cases.push_back({"reversed range", range(d3, d1), {}});
    LogTransactionCriteria c = range(d1, d3);
    // Both ends of the card range are included: 000102 and 000103.
    c.cardRange = std::pair(QStringLiteral("000102"), QStringLiteral("000103"));
    cases.push_back({"card range", c, {"2026/03/01 08:00:00", "2026/03/01 12:00:59"}});
    c = range(d1, d3);
    // The prefix matches O'Brien and O'Neil, and the apostrophe inside the value must not break
    // the query.
    c.namePrefix = QStringLiteral("O'");
    cases.push_back({"name with a quote", c, {"2026/03/01 07:59:59", "2026/03/03 09:00:00"}});
    // "50%" must match only "50% Off" and not "50 Percent", as it would if % were a wildcard.
    c.namePrefix = QStringLiteral("50%");
    cases.push_back({"% is no wildcard", c, {"2026/03/01 08:00:00"}});
    // "A_" must match "A_B" but not "AxB".
    c.namePrefix = QStringLiteral("A_");
    cases.push_back({"_ is no wildcard", c, {"2026/03/01 12:00:59"}});
    c.namePrefix = QStringLiteral("Say \"hi\"");
    cases.push_back({"double quote", c, {"2026/03/02 00:00:00"}});
    c = range(d1, d2);
    c.department = QStringLiteral("SALES");
    cases.push_back({"department", c, {"2026/03/01 12:00:59", "2026/03/01 12:01:00"}});
    c = range(d1, d2);
    // Two filters must both hold: only the Boss row at the Side controller is left.
    c.jobTitle = QStringLiteral("Boss");
    c.controller = QStringLiteral("Side");
    cases.push_back({"job and controller", c, {"2026/03/01 12:01:00"}});
    c = range(d1, d2);
    c.door = QStringLiteral("Back");
    cases.push_back({"door", c, {"2026/03/01 12:00:59", "2026/03/01 12:01:00"}});
    c = range(d1, d3);
    // A list that is set but empty selects nothing, whereas range() leaves the list unset and so
    // selects every type.
    c.transCodes = QStringList{};
    cases.push_back({"type filter with nothing ticked", c, {}});
    // The type list and the card range both apply. Of the C2, CG and C1 rows, only the two with
    // cards 000103 and 000104 are left, and the C1 row with card 000108 drops out.
    c.transCodes = QStringList{"C2", "CG", "C1"};
    c.cardRange = std::pair(QStringLiteral("000103"), QStringLiteral("000104"));
    cases.push_back({"types grouped before the next filter", c, {"2026/03/01 12:00:59", "2026/03/01 12:01:00"}});

    for (const Case& k : cases)
        EXPECT_EQ(listed(k.criteria), k.expected) << k.what;
}

TEST_P(LogTransactionSelectionTest, EveryTickedTypeCountsBeyondTen)
{
    // Twelve ticked codes, more than ten, so no code may be dropped past the tenth.
    const char* const codes[] = {"C3", "C4", "C5", "C6", "C7", "C8", "C9", "CA", "CB", "CC", "CD", "CE"};
    QStringList ticked;
    int second = 0;
    for (const char* code : codes) {
        // Seconds 00 to 11, zero-padded, give each row its own time, and the list order follows
        // the code order.
        insert("CTRANSCS", {{"TDATE", "2026/04/01"}, {"TTIME", QStringLiteral("10:00:%1").arg(second++, 2, 10, QChar('0'))},
                            {"TRANS_CODE", code}});
        ticked << QLatin1String(code);
    }
    // A row with an unticked code; it must stay out of the twelve.
    insert("CTRANSCS", {{"TDATE", "2026/04/01"}, {"TTIME", "11:00:00"}, {"TRANS_CODE", "CF"}});
    LogTransactionCriteria c = range(QDate(2026, 4, 1), QDate(2026, 4, 1));
    c.transCodes = ticked;
    const QStringList rows = listed(c);
    ASSERT_EQ(rows.size(), 12);
    // The last row, 10:00:11, holds the twelfth code, CE.
    EXPECT_EQ(rows.back(), "2026/04/01 10:00:11");
}

TEST_P(LogTransactionSelectionTest, SortOrders)
{
    LogTransactionCriteria c = range(QDate(2026, 3, 1), QDate(2026, 3, 1));
    // Rows that tie on the sort key stay in time order. For example, under order 3 the two Boss
    // rows come first, at 12:00:59 and 12:01:00.
    const std::pair<int, QStringList> cases[] = {
        {0, {"07:59:59", "08:00:00", "12:00:59", "12:01:00", "23:00:00"}},
        {3, {"12:00:59", "12:01:00", "07:59:59", "08:00:00", "23:00:00"}},  // JOB: Boss before Clerk
        {5, {"07:59:59", "08:00:00", "23:00:00", "12:00:59", "12:01:00"}},  // C0, C2, CG
        {6, {"12:00:59", "12:01:00", "07:59:59", "08:00:00", "23:00:00"}},  // Back before Front
    };
    for (const auto& [order, expected] : cases) {
        c.sortOrder = order;
        QStringList times;
        for (const QString& r : listed(c))
            times << r.mid(11);
        EXPECT_EQ(times, expected) << "sort " << order;
    }
}

TEST_P(LogTransactionSelectionTest, ReportColumnsFollowTheFormat)
{
    LogTransactionCriteria c = range(QDate(2026, 3, 2), QDate(2026, 3, 2));
    c.landscape = true;
    // Landscape uses the full set of ten columns.
    const auto wide = TLogTransactionSelection(c).report(db(), QDate(2026, 3, 4));
    EXPECT_EQ(wide.title, "Transaction Report");
    EXPECT_EQ(wide.orientation, gv::reports::Orientation::Landscape);
    QStringList captions;
    for (const auto& col : wide.bands.at(0).columns)
        captions << col.caption;
    EXPECT_EQ(captions, QStringList({"Date", "Time", "Card#", "Name", "Controller", "Door", "Job", "Dept",
                                     "Transaction", "Shift"}));
    const auto lines = linesOf(wide);
    // Both rows of 03/02 are printed, including the SG row with a blank card.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].cells, QStringList({"2026/03/02", "00:00:00", "000106", "Say \"hi\", ok", "Main", "Front",
                                           "Clerk", "EDP", "desc C0", "Day"}));
    c.landscape = false;
    const auto narrow = TLogTransactionSelection(c).report(db(), QDate(2026, 3, 4));
    // Portrait keeps 7 of the 10 columns, in both the band layout and each printed line.
    EXPECT_EQ(narrow.bands.at(0).columns.size(), 7u);
    EXPECT_EQ(linesOf(narrow)[0].cells.size(), 7);
}

TEST_P(LogTransactionSelectionTest, CsvReadsBackExactly)
{
    // The window runs from 12:00 on 03/01 to 00:00 on 03/02, so it holds 12:00:59, 12:01:00 and
    // 23:00:00 on the first day and 00:00:00 on the second.
    LogTransactionCriteria c = range(QDate(2026, 3, 1), QDate(2026, 3, 2), {12, 0}, {0, 0});
    const TLogTransactionSelection sel(c);
    ASSERT_TRUE(sel.hasRows(db()));
    const QString path = folder() + "/TransData.csv";
    // exportCsv returns the number of rows written.
    EXPECT_EQ(sel.exportCsv(db(), path), 4);
    const auto rows = readCsvWithPython(path);
    ASSERT_EQ(rows.size(), 4u);
    // A CSV row holds all 14 stored columns in the order they were inserted, not the report's
    // column order.
    EXPECT_EQ(rows[0], QStringList({"2026/03/01", "12:00:59", "C2", "desc C2", "00", "01", "00", "Main", "Back",
                                    "000103", "A_B", "SALES", "Boss", "Day"}));
    // Column 10 is NAME. The quotes and the comma inside it must survive a round trip through a
    // standard CSV reader.
    EXPECT_EQ(rows[3][10], "Say \"hi\", ok");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Each of the four rows ends in CRLF.
    EXPECT_EQ(bytes.count("\r\n"), 4);
    // A field holding a comma or a quote is wrapped in double quotes, and each quote inside it is
    // doubled.
    EXPECT_TRUE(bytes.contains("\"Say \"\"hi\"\", ok\""));

    LogTransactionCriteria none = range(QDate(2026, 5, 1), QDate(2026, 5, 1));
    EXPECT_FALSE(TLogTransactionSelection(none).hasRows(db()));
}

TEST(LogTransactionSelectionText, PrepareDataAndListNames)
{
    // Each date is written as yyyyMMdd, the two are joined by two spaces, and "*[]" follows.
    EXPECT_EQ(TLogTransactionSelection::prepareData(QDate(2026, 3, 1), QDate(2026, 3, 12)), "20260301  20260312*[]");
    // The name is the text inside the leading parentheses with its padding trimmed. Apostrophes
    // and inner spaces are kept.
    EXPECT_EQ(TLogTransactionSelection::nameOfListEntry("(EDP         ) Data room"), "EDP");
    EXPECT_EQ(TLogTransactionSelection::nameOfListEntry("(O'Brien Team) x"), "O'Brien Team");
}

// Instantiates the parameterized tests of this fixture for the engines it supplies.
GV_ON_BOTH_ENGINES(LogTransactionSelectionTest);

}  // namespace
}  // namespace gv::client::reports::test
