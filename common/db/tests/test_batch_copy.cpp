/*
 * Checks copying database tables to dBase files and back on both engines. The name test covers how
 * long column names become unique names of at most ten characters. The parameterised tests seed
 * the schema and dump tables in GV_ROWID order, then compare a table's dump before export with its
 * dump after import. They also cover a restore that replaces only the target table, the refusal of
 * names outside the schema or of a file that does not fit the table, and values cut to a narrower
 * column.
 */
#include "testsupport/EngineFixture.h"

#include "common/Dbf.h"
#include "common/db/BatchCopy.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"

namespace gv::db {
namespace {

TEST(BatchCopyNames, DbfFieldNamesAreShortAndUnique)
{
    // REASONTIMEIN and REASONTIMEOUT share their first ten letters, so one is expected as
    // REASONTIME and the other as REASONTIM1.
    const QStringList names = dbfFieldNames(requireTable(QStringLiteral("CCTIMECS")));
    EXPECT_TRUE(names.contains(QStringLiteral("REASONTIME")));
    EXPECT_TRUE(names.contains(QStringLiteral("REASONTIM1")));
    for (const QString& n : names)
        EXPECT_LE(n.size(), 10) << n.toStdString();
    // A set of the names is as large as the list only if no name repeats.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // Given a list of columns, only those are named: T_Nationality is cut and upper-cased to
    // T_NATIONAL.
    EXPECT_EQ(dbfFieldNames(requireTable(QStringLiteral("CUSERCS")), {QStringLiteral("T_Nationality")}),
              QStringList{QStringLiteral("T_NATIONAL")});
}

class BatchCopyTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so the derived SetUp must
        // check for it and stop before using the database.
        if (IsSkipped())
            return;
        createMissingTables(db());
        seedEmptyTables(db());
    }

    // Every column of every row, in natural order, binary columns as hex.
    QStringList dump(const QString& table)
    {
        const TableDef& def = requireTable(table);
        QStringList cols;
        for (const ColumnDef& c : def.columns)
            cols << c.name;
        // Ordering by GV_ROWID gives a stable row order, so dumps taken before and after a round
        // trip can be compared.
        Query q(db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY GV_ROWID").arg(cols.join(QStringLiteral(", ")), def.name));
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList row;
            // Values are read by position, which matches the column order of the SELECT list.
            for (int i = 0; i < static_cast<int>(def.columns.size()); ++i)
                row << (def.columns[static_cast<size_t>(i)].kind == ColumnKind::Binary
                            ? QString::fromLatin1(q.value(i).toByteArray().toHex())
                            : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_P(BatchCopyTest, TablesRoundTripThroughDbaseFiles)
{
    // Wide columns, long column names and a picture.
    Table leave(db(), QStringLiteral("CCTIMECS"));
    leave.open();
    leave.append();
    // Both kinds of quote must survive the round trip unchanged.
    leave.setFieldText(QStringLiteral("REASONTIMEIN"), QStringLiteral("Train late; \"signal\" 'fault'"));
    leave.setFieldText(QStringLiteral("REASONTIMEOUT"), QStringLiteral("Left early"));
    leave.setFieldText(QStringLiteral("CARDNO"), QStringLiteral("000123"));
    leave.post();
    Table users(db(), QStringLiteral("CUSERCS"));
    users.open();
    users.append();
    users.setFieldText(QStringLiteral("T_CARDNO"), QStringLiteral("000123"));
    users.setFieldText(QStringLiteral("T_Nationality"), QStringLiteral("Ruritanian"));
    // Binary data with a zero byte in it; dump compares it as hex.
    users.setFieldBytes(QStringLiteral("T_PHOTO"), QByteArray("\x00\x01\xff BM", 6));
    users.post();

    // Each table, seeded or written above, is exported, emptied and imported again.
    for (const char* table : {"CACCESS", "CFACC", "CMENUCS", "CCTIMECS", "CUSERCS"}) {
        SCOPED_TRACE(table);
        const QString name = QLatin1String(table);
        const QStringList before = dump(name);
        const QString file = folder() + QLatin1Char('/') + name + QStringLiteral(".DBF");
        int progressed = 0;
        BatchCopyOptions options;
        // The callback receives a running count, and its last value must equal the row count.
        options.progress = [&](int done) { progressed = done; };
        EXPECT_EQ(copyTableToDbf(db(), name, file, options), before.size());
        EXPECT_EQ(progressed, before.size());
        EXPECT_EQ(dbf::Table::open(file).recordCount(), static_cast<std::uint32_t>(before.size()));

        // The table is emptied first, so the import count and the dump reflect only the rows from
        // the file.
        Table(db(), name).emptyTable();
        EXPECT_EQ(copyDbfToTable(file, db(), name, true), before.size());
        EXPECT_EQ(dump(name), before);
    }
}

TEST_P(BatchCopyTest, RestoreReplacesOnlyItsTableAndRejectsUnknownNames)
{
    const QString file = folder() + QStringLiteral("/CFZ.DBF");
    BatchCopyOptions byName;
    // The export runs in the order of the i_hname index; the seeded CFZ has two rows.
    byName.indexName = QStringLiteral("i_hname");
    ASSERT_EQ(copyTableToDbf(db(), QStringLiteral("CFZ"), file, byName), 2);
    // Restoring CFZ must leave CTZ alone, so its dump is compared afterwards.
    const QStringList tz = dump(QStringLiteral("CTZ"));

    // Every row is changed, so only the restore can bring back the seeded description.
    Query(db(), QStringLiteral("UPDATE CFZ SET T_DESC = 'changed'")).execute();
    EXPECT_EQ(copyDbfToTable(file, db(), QStringLiteral("CFZ"), true), 2);
    Table fz(db(), QStringLiteral("CFZ"));
    fz.setIndexName(QStringLiteral("I_HNAME"));
    fz.open();
    EXPECT_EQ(fz.recordCount(), 2);
    EXPECT_EQ(fz.fieldText(QStringLiteral("T_DESC")), QStringLiteral("No Access"));
    EXPECT_EQ(dump(QStringLiteral("CTZ")), tz);

    // Appending without replace adds the rows again.
    EXPECT_EQ(copyDbfToTable(file, db(), QStringLiteral("CFZ"), false), 2);
    // fz was opened before the append, yet its count includes the new rows.
    EXPECT_EQ(fz.recordCount(), 4);

    // A name that is not a table of the schema throws DbError, here a name with a second statement
    // attached.
    EXPECT_THROW(copyTableToDbf(db(), QStringLiteral("CFZ; DROP TABLE CTZ"), file), DbError);
    // sqlite_master exists in SQLite but is not a schema table.
    EXPECT_THROW(copyDbfToTable(file, db(), QStringLiteral("sqlite_master"), true), DbError);
    EXPECT_THROW(copyDbfToTable(file, db(), QStringLiteral("CSITE"), true), DbError);  // not its file
    Table site(db(), QStringLiteral("CSITE"));
    site.open();
    // CSITE still holds its one seeded row, so the refused import wrote nothing to it.
    EXPECT_EQ(site.recordCount(), 1);
}

// A file whose field is wider than its column: the value is cut to the
// column and keeps no padding from the cut, so it is found by its name and
// a backup of it restores the same.
TEST_P(BatchCopyTest, ValuesCutToTheirColumnKeepNoPadding)
{
    // The cases imply a 12-character T_NAME. SALES plus seven blanks, its first twelve characters,
    // loses the trailing blanks. EDP plus nine zero characters loses the zeros. Sixteen letters
    // keep twelve. A leading blank is kept.
    const struct {
        QString raw;
        QString stored;
    } cases[] = {
        {QStringLiteral("SALES       EXTRA"), QStringLiteral("SALES")},
        {QStringLiteral("EDP") + QString(9, QChar(0)) + QStringLiteral("MORE"), QStringLiteral("EDP")},
        {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("ABCDEFGHIJKL")},
        {QStringLiteral(" LEAD"), QStringLiteral(" LEAD")},
    };
    const QString file = folder() + QStringLiteral("/CDEPART.DBF");
    {
        // The file is written in its own scope, so the table object is gone before the import
        // opens the file.
        dbf::Table t = dbf::Table::create(file, {{QStringLiteral("T_NAME"), dbf::FieldType::Character, 20, 0},
                                                 {QStringLiteral("T_DESC"), dbf::FieldType::Character, 30, 0}});
        for (const auto& c : cases)
            t.append({c.raw, QStringLiteral("wide")});
    }
    ASSERT_EQ(copyDbfToTable(file, db(), QStringLiteral("CDEPART"), true), int(std::size(cases)));
    for (const auto& c : cases) {
        // The lookup uses exact equality, so any padding left over would make it fail.
        Query q(db(), QStringLiteral("SELECT T_DESC FROM CDEPART WHERE T_NAME = ?"));
        q.bind(0, c.stored);
        q.open();
        EXPECT_FALSE(q.eof()) << c.stored.toStdString();
    }
    const QStringList restored = dump(QStringLiteral("CDEPART"));
    // A second export and import of the cut values must not change them again.
    const QString again = folder() + QStringLiteral("/again.DBF");
    ASSERT_EQ(copyTableToDbf(db(), QStringLiteral("CDEPART"), again), int(std::size(cases)));
    ASSERT_EQ(copyDbfToTable(again, db(), QStringLiteral("CDEPART"), true), int(std::size(cases)));
    EXPECT_EQ(dump(QStringLiteral("CDEPART")), restored);
}

GV_ON_BOTH_ENGINES(BatchCopyTest);

}  // namespace
}  // namespace gv::db
