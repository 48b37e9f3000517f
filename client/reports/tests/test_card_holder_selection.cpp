/*
 * Checks TCardHolderSelection and TUserDoorAccessibility on both database engines against four
 * seeded card holders. The tests cover filtering by each criterion, the eight sort orders, report
 * captions, CSV export read back by Python's csv module, PDF text, and the pick lists. The fixture
 * also inserts a CPARAMCS row that gives the company name and user-defined captions 1 and 3.
 * cards() runs a selection at a fixed print date and returns the first cell, the card number, of
 * each line.
 */
#include "client/reports/CardHolderSelection.h"
#include "client/reports/UserDoorAccessibility.h"
#include "client/reports/tests/ReportsFixture.h"
#include "testsupport/WindowShot.h"

#include <QDir>

namespace gv::client::reports::test {
namespace {

class CardHolderSelectionTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        struct User {
            const char *card, *code, *name, *access, *depart, *title, *sdate, *edate, *misc1, *misc2;
        };
        // The names include an apostrophe and a name with quotes and a comma, to exercise binding
        // and CSV quoting. Validity runs from a full 2026 year (000001) to an end in 2099
        // (000003).
        const User users[] = {
            {"000001", "S03", "Ann", "02", "EDP", "Clerk", "2026/01/01", "2026/12/31", "North", "x"},
            {"000002", "S01", "O'Hara", "03", "SALES", "Boss", "2025/06/01", "2026/06/30", "South", "y"},
            {"000003", "S00", "Zed", "02", "SALES", "Clerk", "2026/02/01", "2099/12/31", "North", "z"},
            {"000004", "S04", "Bob \"B\", Jr", "03", "EDP", "Boss", "2026/01/15", "2026/03/31", "", ""},
        };
        for (const User& u : users)
            insert("CUSERCS", {{"T_CARDNO", u.card}, {"T_STAFFC", u.code}, {"T_STAFFN", u.name},
                               {"T_ACCESS", u.access}, {"T_FLRACC", "01"}, {"T_DEPART", u.depart},
                               {"T_TITLE", u.title}, {"T_SDATE", u.sdate}, {"T_EDATE", u.edate},
                               {"T_MISC1", u.misc1}, {"T_MISC2", u.misc2}, {"T_ICNO", "IC"}, {"T_CARNO", "V1"},
                               {"T_SEX", "F"}, {"T_DOB", "1990/01/01"}});
        // Only captions 1 and 3 are set, so captions 2 and 4 come back empty.
        insert("CPARAMCS", {{"T_COMP", "Acme"}, {"T_USERDEF1", "Zone"}, {"T_USERDEF3", "Badge"}});
    }

    QStringList cards(const CardHolderCriteria& c)
    {
        QStringList out;
        for (const auto& l : linesOf(TCardHolderSelection(c).report(db(), QDate(2026, 3, 4), {})))
            out << l.cells[0];
        return out;
    }
};

TEST_P(CardHolderSelectionTest, EachCriterionAndSortOrder)
{
    struct Case {
        const char* what;
        CardHolderCriteria c;
        QStringList expected;
    };
    std::vector<Case> cases;
    cases.push_back({"every criterion off", {}, {"000001", "000002", "000003", "000004"}});
    CardHolderCriteria c;
    c.cardRange = TextRange{"000002", "000003"};
    cases.push_back({"card range", c, {"000002", "000003"}});
    c = {};
    // Names from "Bob" to "P" take in "Bob…" and "O'Hara" ('O' sorts before 'P'). "Ann" falls
    // before the range and "Zed" after it.
    c.nameRange = TextRange{"Bob", "P"};
    cases.push_back({"name range", c, {"000002", "000004"}});
    c = {};
    c.nameRange = TextRange{"O'Hara", "O'Hara"};
    cases.push_back({"name with a quote", c, {"000002"}});
    c = {};
    // S00 belongs to 000003 and S01 to 000002. Under sort order 0 they still come out in card
    // order.
    c.staffCodeRange = TextRange{"S00", "S01"};
    cases.push_back({"staff code range", c, {"000002", "000003"}});
    c = {};
    c.department = "SALES";
    // Sort order 2 puts 000002 (Boss) before 000003 (Clerk), in line with the title ordering of
    // the full list below.
    c.sortOrder = 2;
    cases.push_back({"department, sorted by title", c, {"000002", "000003"}});
    c = {};
    c.jobTitle = "Clerk";
    cases.push_back({"job title", c, {"000001", "000003"}});
    c = {};
    c.accessLevel = "03";
    cases.push_back({"door access level", c, {"000002", "000004"}});
    c = {};
    // Only holders whose whole validity lies inside 2026 pass: 000001 (exactly the year) and
    // 000004 (Jan 15 to Mar 31). 000002 starts in 2025 and 000003 ends in 2099.
    c.validity = std::pair(QDate(2026, 1, 1), QDate(2026, 12, 31));
    cases.push_back({"validity", c, {"000001", "000004"}});
    c = {};
    // userDefined[0] is matched against T_MISC1, which holds North for 000001 and 000003.
    c.userDefined[0] = "North";
    cases.push_back({"user-defined field", c, {"000001", "000003"}});
    c = {};
    // Criteria must all hold at once. Both North holders are clerks, so adding Boss leaves
    // nothing.
    c.userDefined[0] = "North";
    c.jobTitle = "Boss";
    cases.push_back({"criteria combine", c, {}});

    // Among these, order 1 follows the names (Ann, Bob, O'Hara, Zed) and order 4 follows the end
    // dates, from 2026/03/31 to 2099/12/31.
    const std::pair<int, QStringList> sorts[] = {
        {0, {"000001", "000002", "000003", "000004"}}, {1, {"000001", "000004", "000002", "000003"}},
        {2, {"000002", "000004", "000001", "000003"}}, {3, {"000001", "000003", "000002", "000004"}},
        {4, {"000004", "000002", "000001", "000003"}}, {5, {"000001", "000004", "000002", "000003"}},
        {6, {"000001", "000004", "000003", "000002"}}, {7, {"000001", "000004", "000002", "000003"}},
    };
    for (const auto& [order, expected] : sorts) {
        c = {};
        c.sortOrder = order;
        cases.push_back({"sort order", c, expected});
    }
    // EXPECT, not ASSERT, so every failing case is reported with its description and sort order.
    for (const Case& k : cases)
        EXPECT_EQ(cards(k.c), k.expected) << k.what << " " << k.c.sortOrder;
}

TEST_P(CardHolderSelectionTest, ReportAndCsvCarryTheCaptionedFields)
{
    const auto captions = TCardHolderSelection::userDefinedCaptions(db());
    EXPECT_EQ(captions, (std::array<QString, 4>{"Zone", "", "Badge", ""}));
    CardHolderCriteria c;
    c.department = "EDP";
    const TCardHolderSelection sel(c);
    // Band 0 has 11 columns. Column 9 takes the first user-defined caption, "Zone".
    const auto r = sel.report(db(), QDate(2026, 3, 4), captions);
    EXPECT_EQ(r.title, "Card Holder Database Report");
    EXPECT_EQ(r.companyName, "Acme");
    EXPECT_EQ(r.bands.at(0).columns.size(), 11u);
    EXPECT_EQ(r.bands.at(0).columns[9].caption, "Zone");

    const QString path = folder() + "/CardData.csv";
    // exportCsv returns the number of rows written: the two EDP holders, 000001 and 000004.
    // Python's csv module, reading cp1252 in strict mode, finds 15 fields per row and no header.
    // The empty T_MISC2 becomes an empty field, and the quote-and-comma name survives intact.
    EXPECT_EQ(sel.exportCsv(db(), path, captions), 2);
    const auto rows = readCsvWithPython(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringList({"000001", "S03", "Ann", "02", "01", "EDP", "Clerk", "IC", "V1", "F",
                                    "1990/01/01", "2026/01/01", "2026/12/31", "North", ""}));
    EXPECT_EQ(rows[1][2], "Bob \"B\", Jr");
}

TEST_P(CardHolderSelectionTest, ReportPrintsToPdf)
{
    const auto captions = TCardHolderSelection::userDefinedCaptions(db());
    const TCardHolderSelection sel(CardHolderCriteria{});
    // A separate file per engine keeps both runs' PDFs as artifacts.
    const QString path = QDir(gv::test::artifactDir())
                             .filePath(db().engine() == db::Engine::SQLite ? "card-holder-report-sqlite.pdf"
                                                                           : "card-holder-report-postgresql.pdf");
    const QString text = pdfTextOf(sel.report(db(), QDate(2026, 3, 4), captions), path);
    ASSERT_FALSE(text.isEmpty());
    // The print date appears as 04/03/2026, and the footer counts all four holders.
    for (const QString& s : {"Card Holder Database Report", "Acme", "04/03/2026", "O'Hara", "Bob \"B\", Jr", "Zone",
                             "Badge", "Total Record(s) : 4", "Page # 1"})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

TEST_P(CardHolderSelectionTest, PickListsAndUserDoorAccessibility)
{
    insert("CDEPART", {{"T_NAME", "EDP"}, {"T_DESC", "Data room"}});
    // The code is padded to 12 characters inside the brackets, ahead of the description.
    EXPECT_EQ(TCardHolderSelection::listEntries(db(), "CDEPART"), QStringList({"(EDP         ) Data room"}));
    // Index 1 means T_MISC1 here. The result is its distinct values in order, the empty value
    // first.
    EXPECT_EQ(TCardHolderSelection::userDefinedValues(db(), 1), QStringList({"", "North", "South"}));

    insert("CACCESS", {{"T_NAME", "03"}, {"T_DESC", "Office"}});
    EXPECT_EQ(TUserDoorAccessibility::levelEntries(db()), QStringList({"03 Office"}));
    const TUserDoorAccessibility level(TUserDoorAccessibility::codeOfEntry("03 Office"));
    ASSERT_TRUE(level.hasRows(db()));
    QStringList staff;
    for (const auto& l : linesOf(level.report(db(), QDate(2026, 3, 4))))
        staff << l.cells[0];
    // Level 03 holds 000002 and 000004. Their staff codes, S01 and S04, are in the first cell.
    EXPECT_EQ(staff, QStringList({"S01", "S04"}));
    EXPECT_FALSE(TUserDoorAccessibility("07").hasRows(db()));
}

// Instantiates the parameterised tests above. A TEST_P that is never instantiated does not run.
GV_ON_BOTH_ENGINES(CardHolderSelectionTest);

}  // namespace
}  // namespace gv::client::reports::test
