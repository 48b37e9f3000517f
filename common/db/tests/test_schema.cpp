/*
 * Checks the shared table definitions in two ways. The first is static: column and index names
 * must be unique regardless of case, every non-binary column must have a positive width, index
 * columns must exist, and lookups must ignore case and an owner prefix. The second runs against a
 * live database on each engine: creating missing tables must build every column and index, keep a
 * table that is already present along with its rows, and be safe to run twice. The static tests
 * use only sharedTables, findTable and requireTable, while the engine test works through the
 * EngineTest fixture's connection.
 */
#include "testsupport/EngineFixture.h"

#include "common/db/DbError.h"
#include "common/db/Schema.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace gv::db {
namespace {

TEST(Schema, NamesAreUniqueAndLookUpWithoutRegardToCase)
{
    // Index names are collected across all tables because the test expects them to be unique in
    // the whole schema; column names only have to be unique within their own table.
    QSet<QString> indexNames;
    for (const TableDef& t : sharedTables()) {
        QSet<QString> cols;
        for (const ColumnDef& c : t.columns) {
            // Names are compared upper-cased, so T_Name next to T_NAME would count as a duplicate.
            EXPECT_FALSE(cols.contains(c.name.toUpper())) << t.name.toStdString() << "." << c.name.toStdString();
            cols.insert(c.name.toUpper());
            // Binary columns are exempt from the width rule; every other kind must declare a
            // positive width.
            EXPECT_TRUE(c.kind == ColumnKind::Binary || c.width > 0);
        }
        for (const IndexDef& ix : t.indexes) {
            EXPECT_FALSE(indexNames.contains(ix.name.toUpper())) << ix.name.toStdString();
            indexNames.insert(ix.name.toUpper());
            for (const QString& c : ix.columns)
                EXPECT_NE(t.column(c), nullptr) << ix.name.toStdString();
        }
    }
    // The owner prefix and letter case are both ignored, so both spellings must return the same
    // definition pointer.
    EXPECT_EQ(findTable(QStringLiteral("dbo.cusercs")), findTable(QStringLiteral("CUSERCS")));
    ASSERT_NE(findTable(QStringLiteral("CSITE")), nullptr);
    EXPECT_NE(findTable(QStringLiteral("CSITE"))->index(QStringLiteral("I_zNAME")), nullptr);
    // A name with SQL appended matches no table, so the lookup returns null.
    EXPECT_EQ(findTable(QStringLiteral("CUSERCS; DROP TABLE CSITE")), nullptr);
    // requireTable throws DbError for any name outside the schema, even one the engine itself
    // keeps as a catalogue table.
    EXPECT_THROW(requireTable(QStringLiteral("sqlite_master")), DbError);
}

TEST(Schema, ColumnFamiliesHaveTheirCountsAndWidths)
{
    struct Case {
        const char* table;
        int columns;
        const char* sample;
        int width;
    };
    // Column counts are written as the fixed columns plus a repeated family, e.g. CMAPCS has 4 +
    // 15 * 6 = 94. The sample field names one column of the table and gives its expected width.
    const Case cases[] = {
        {"CACCESS", 4 + 32, "C0115", 64},  {"CFACC", 4 + 64, "C0315", 8},     {"CSHIFT", 3 + 27, "T_HL2MINT", 5},
        {"CCTASET", 27 + 1, "T_SUNS", 5},   {"CCTASETL", 1 + 27 + 1, "T_MonS", 12}, {"CMAPCS", 4 + 15 * 6, "P15", 2},
        {"CUSERCS", 27, "T_Nationality", 30}, {"CPARAMCS", 58, "T_PIN10TZ", 4}, {"CMENUCS", 13, "T_SUBMENU5", 50},
        {"CCTIMECS", 34, "REASONTIMEOUT", 50}, {"CTRANSCS", 16, "TRANS_DESC", 30}, {"CLEAVECS", 10, "T_INDEX2", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const TableDef& t = requireTable(QLatin1String(c.table));
        EXPECT_EQ(static_cast<int>(t.columns.size()), c.columns);
        ASSERT_NE(t.column(QLatin1String(c.sample)), nullptr);
        EXPECT_EQ(t.column(QLatin1String(c.sample))->width, c.width);
    }
    // T_PHOTO is the binary column, which is why the width check exempts the binary kind. An
    // index's column list keeps its declared order.
    EXPECT_EQ(requireTable(QStringLiteral("CUSERCS")).column(QStringLiteral("T_PHOTO"))->kind, ColumnKind::Binary);
    EXPECT_EQ(requireTable(QStringLiteral("CLEAVECS")).index(QStringLiteral("i_cardnoanddate"))->columns,
              (QStringList{QStringLiteral("T_CARDNO"), QStringLiteral("T_DATE")}));
}

using SchemaTest = test::EngineTest;

// Lists the index names in the connection's current schema, upper-cased so they compare with the
// definitions however each engine folds case. SQLite reads sqlite_master; the other engine reads
// pg_indexes.
QStringList indexesIn(Database& db)
{
    QSqlQuery q(db.connection());
    q.exec(db.engine() == Engine::SQLite
               ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")
               : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().toUpper();
    return names;
}

TEST_P(SchemaTest, CreatesEveryMissingTableWithItsColumnsAndIndexesOnce)
{
    // One table already there (as an older installation would have it) is kept.
    QSqlQuery pre(db().connection());
    // A narrower CSITE with one row is created before the schema runs, so the test can show that
    // an existing table is not rebuilt.
    ASSERT_TRUE(pre.exec(QStringLiteral("CREATE TABLE CSITE (GV_ROWID INTEGER PRIMARY KEY, T_NAME VARCHAR(12))")));
    ASSERT_TRUE(pre.exec(QStringLiteral("INSERT INTO CSITE (GV_ROWID, T_NAME) VALUES (1, 'Kept')")));

    createMissingTables(db());
    // The second call must neither fail on the existing tables and indexes nor duplicate them.
    createMissingTables(db());  // a second run changes nothing

    const QStringList indexes = indexesIn(db());
    for (const TableDef& t : sharedTables()) {
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_TRUE(db().tableExists(t.name));
        // CSITE kept its own narrower layout, so only its existence is checked.
        if (t.name == QLatin1String("CSITE"))
            continue;
        // catalogueName maps a schema name to the spelling the engine's catalogue uses, so the
        // record and column lookups succeed on both engines.
        const QSqlRecord rec = db().connection().record(db().dialect().catalogueName(t.name));
        // Each created table has exactly one column beyond its definition; only the defined
        // columns are then checked by name.
        EXPECT_EQ(rec.count(), static_cast<int>(t.columns.size()) + 1);
        for (const ColumnDef& c : t.columns)
            EXPECT_GE(rec.indexOf(db().dialect().catalogueName(c.name)), 0) << c.name.toStdString();
        for (const IndexDef& ix : t.indexes)
            EXPECT_TRUE(indexes.contains(ix.name.toUpper())) << ix.name.toStdString();
    }
    // The surviving row shows that createMissingTables left the existing CSITE and its data
    // untouched.
    QSqlQuery kept(db().connection());
    ASSERT_TRUE(kept.exec(QStringLiteral("SELECT T_NAME FROM CSITE")));
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("Kept"));
}

// Instantiates the parameterised tests once per engine.
GV_ON_BOTH_ENGINES(SchemaTest);

}  // namespace
}  // namespace gv::db
