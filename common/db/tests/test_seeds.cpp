/*
 * Tests the seed data. normaliseCode must pad a one-digit code to two digits, every seed value
 * must fit its column, seedEmptyTables must fill only empty tables and only once, the seeded
 * values must be correct, and normaliseCodes must rewrite short codes already stored. Before each
 * test the fixture creates the schema on the engine in use. counts and value read results back
 * through Table, so they are compared as the application sees them.
 */
#include "testsupport/EngineFixture.h"

#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"

#include <QMap>

namespace gv::db {
namespace {

TEST(Seeds, NormaliseCodeGivesTwoDigits)
{
    // Only a single digit, after blanks are trimmed, is padded: " 5" becomes "05". Empty,
    // non-digit, three-digit and negative inputs come back unchanged, so "100" and "-1" stay as
    // they are.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "00"}, {"3", "03"}, {"7", "07"}, {"03", "03"}, {"12", "12"}, {" 5", "05"},
        {"", ""},    {"ab", "ab"}, {"100", "100"}, {"-1", "-1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normaliseCode(QLatin1String(in)), QLatin1String(out)) << in;
}

TEST(Seeds, EverySeedColumnExistsAndFits)
{
    for (const SeedRow& row : seedRows()) {
        const TableDef& t = requireTable(row.table);
        // value.size() counts characters, so this checks the width in characters, not in encoded
        // bytes.
        for (const auto& [col, value] : row.values) {
            const ColumnDef* c = t.column(col);
            ASSERT_NE(c, nullptr) << row.table.toStdString() << "." << col.toStdString();
            EXPECT_LE(value.size(), c->width) << row.table.toStdString() << "." << col.toStdString();
        }
    }
}

class SeedTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // A skipped run creates no tables.
        if (!IsSkipped())
            createMissingTables(db());
    }

    // Opens each shared table and records its row count under the table's name, so two snapshots
    // can be compared with a single equality check.
    QMap<QString, int> counts()
    {
        QMap<QString, int> out;
        for (const TableDef& t : sharedTables()) {
            Table tb(db(), t.name);
            tb.open();
            out[t.name] = tb.recordCount();
        }
        return out;
    }

    // Positions on the key through the named index and returns the column's text. "<missing>"
    // stands for a key that was not found, so a failed lookup shows up in the assertion message
    // instead of as an empty string.
    QString value(const char* table, const char* indexName, const char* key, const char* column)
    {
        Table t(db(), QLatin1String(table));
        t.setIndexName(QLatin1String(indexName));
        t.open();
        return t.findKey({QLatin1String(key)}) ? t.fieldText(QLatin1String(column)) : QStringLiteral("<missing>");
    }
};

TEST_P(SeedTest, SeedsEmptyTablesOnceAndLeavesFilledOnesAlone)
{
    // An installation that already has its own site keeps it alone.
    Table site(db(), QStringLiteral("CSITE"));
    site.open();
    site.append();
    site.setFieldText(QStringLiteral("T_NAME"), QStringLiteral("HQ"));
    site.post();

    // seedEmptyTables returns the names of the tables it filled. CSITE already has a row, so it is
    // left out.
    const QStringList filled = seedEmptyTables(db());
    EXPECT_FALSE(filled.contains(QStringLiteral("CSITE")));
    EXPECT_TRUE(filled.contains(QStringLiteral("CACCESS")));
    const QMap<QString, int> once = counts();
    // A fresh connection, as at the next log-in, finds every seeded table already filled and adds
    // nothing.
    EXPECT_TRUE(seedEmptyTables(*reconnect()).isEmpty());  // the next log-in
    EXPECT_EQ(counts(), once);

    // Counts after one seeding: tables with seed rows hold one or two of them, and tables without
    // seed rows stay empty. CSITE holds only the row added above.
    const std::pair<const char*, int> expected[] = {
        {"CSITE", 1},   {"CTIMESET", 2}, {"CTZ", 2},     {"CACCESS", 2},  {"CFACC", 2},   {"CFZ", 2},
        {"CDEPART", 1}, {"CJOB", 1},     {"CSUSERCS", 1}, {"CMENUCS", 1}, {"CPARAMCS", 1}, {"CSHIFT", 1},
        {"CCTASET", 1}, {"CCTASETL", 1}, {"CUSERCS", 0}, {"CCONTCS", 0},  {"CDOORCS", 0}, {"CHOL1", 0},
    };
    for (const auto& [table, n] : expected)
        EXPECT_EQ(once.value(QLatin1String(table)), n) << table;
}

TEST_P(SeedTest, SeedRowsCarryTheirValues)
{
    seedEmptyTables(db());
    struct Case {
        const char* table;
        const char* index;
        const char* key;
        const char* column;
        QString value;
    };
    // Repeated-family columns are filled per code. For example, C0115 of access group 01 holds
    // "01" repeated 32 times, which is 64 characters, the full width the schema test expects.
    const Case cases[] = {
        {"CACCESS", "I_ANAME", "01", "C0115", QStringLiteral("01").repeated(32)},
        {"CACCESS", "I_ANAME", "00", "C0000", QString(64, QLatin1Char('0'))},
        {"CACCESS", "I_ANAME", "01", "T_EDATE", QStringLiteral("31/12/2099")},
        {"CFACC", "I_GNAME", "01", "C0315", QStringLiteral("01010101")},
        {"CFACC", "I_GNAME", "00", "C0207", QStringLiteral("00000000")},
        {"CTIMESET", "I_PNAME", "01", "END01", QStringLiteral("2359")},
        {"CTIMESET", "I_PNAME", "00", "T_DESC", QStringLiteral("No Access Whole Day")},
        {"CTZ", "I_NAME", "01", "HL2", QStringLiteral("01")},
        {"CFZ", "I_HNAME", "01", "END01", QStringLiteral("99")},
        {"CFZ", "I_HNAME", "01", "END02", QStringLiteral("00")},
        {"CSITE", "I_zNAME", "Local", "T_REMOTE", QStringLiteral("C")},
        {"CSUSERCS", "I_USERID", "Tavrin", "T_PASS", QStringLiteral("Ridara")},
        {"CMENUCS", "I_ONAME", "00", "T_SUBMENU3", QString(50, QLatin1Char('Y'))},
        {"CMENUCS", "I_ONAME", "00", "T_SERVERMENU", QString(20, QLatin1Char('Y'))},
        {"CSHIFT", "I_SNAME", "Default", "T_SATMINT", QStringLiteral("04:30")},
        {"CSHIFT", "I_SNAME", "Default", "T_FRIE", QStringLiteral("17:00")},
        {"CSHIFT", "I_SNAME", "Default", "T_GRACE", QStringLiteral("15")},
        {"CCTASETL", "I_BNAME", "Default", "T_WEDE", QStringLiteral("17:30")},
        {"CDEPART", "I_ENAME", "EDP", "T_DESC", QStringLiteral("EDP")},
        {"CJOB", "I_KNAME", "SManager", "T_DESC", QStringLiteral("Senior Manager")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.table, c.index, c.key, c.column), c.value) << c.table << "." << c.column;

    // CPARAMCS is opened without an index or a key; it holds a single row after seeding, and that
    // row is current on open.
    Table param(db(), QStringLiteral("CPARAMCS"));
    param.open();
    EXPECT_EQ(param.fieldText(QStringLiteral("T_TREXPORT")), QStringLiteral("00:00"));
    EXPECT_EQ(param.fieldText(QStringLiteral("T_PIN10TZ")), QStringLiteral("00"));
    EXPECT_EQ(param.fieldText(QStringLiteral("T_AUX")), QStringLiteral("1"));
}

TEST_P(SeedTest, NormalisesMenuCodesOnOpen)
{
    // Rows are inserted directly through Query so the stored codes keep the form they were typed
    // in: 3 and 7 need padding, 07 does not, and x is not a number.
    Query ins(db(), QStringLiteral("INSERT INTO CSUSERCS (T_USERID, T_MENU) VALUES (?, ?)"));
    const std::pair<const char*, const char*> users[] = {{"u1", "3"}, {"u2", "07"}, {"u3", "x"}};
    for (const auto& [id, menu] : users) {
        ins.bind(0, QLatin1String(id));
        ins.bind(1, QLatin1String(menu));
        ins.execute();
    }
    Query menu(db(), QStringLiteral("INSERT INTO CMENUCS (T_NAME) VALUES ('7')"));
    menu.execute();

    // Two rows change: u1's 3 becomes 03 and the CMENUCS row's 7 becomes 07, while u2 already
    // reads 07 and u3's x is left alone. A second call finds nothing more to change and returns 0.
    EXPECT_EQ(normaliseCodes(db()), 2);
    EXPECT_EQ(value("CSUSERCS", "I_USERID", "u1", "T_MENU"), QStringLiteral("03"));
    EXPECT_EQ(value("CSUSERCS", "I_USERID", "u3", "T_MENU"), QStringLiteral("x"));
    EXPECT_EQ(value("CMENUCS", "I_ONAME", "07", "T_NAME"), QStringLiteral("07"));
    EXPECT_EQ(normaliseCodes(db()), 0);
}

GV_ON_BOTH_ENGINES(SeedTest);

}  // namespace
}  // namespace gv::db
