/*
 * Checks the dBase list of named connections for both kinds, server and client. A missing list is
 * created with the seed row of its kind, after any index file with the same stem is removed. Adds
 * and updates refuse a blank name or one that matches another row without regard to case, and
 * removing a row packs the file. A list written by another program is found whatever the letter
 * case of its file name. It is written by field name, so fields the list does not know keep their
 * values. A file without the name field is refused and left unchanged.
 */
#include "common/Dbf.h"
#include "common/db/ConnectionList.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace gv::db {
namespace {

// Each TEST_P runs once per kind, as set by INSTANTIATE_TEST_SUITE_P at the end.
class ConnectionListTest : public ::testing::TestWithParam<ConnectionList::Kind> {};

TEST_P(ConnectionListTest, MissingListIsCreatedWithItsSeedRowAfterRemovingAStaleIndex)
{
    const auto kind = GetParam();
    gv::test::TempDir dir;
    // Chopping the four-character extension, such as ".DBF", leaves the stem, so the index beside
    // the list is the stem plus .MDX.
    const QString stem = ConnectionList::fileName(kind).chopped(4);
    // The index exists before the list is constructed, and the list must delete it when it creates
    // the table.
    dir.write(stem + QStringLiteral(".MDX"), "stale index");

    ConnectionList list(kind, dir.path());
    EXPECT_FALSE(QFile::exists(dir.file(stem + QStringLiteral(".MDX"))));
    const auto rows = list.entries();
    ASSERT_EQ(rows.size(), 1u);
    const Connection seed = ConnectionList::seed(kind);
    // The seed's servId differs by kind; its description and engine are the same for both kinds.
    EXPECT_EQ(rows[0].servId, kind == ConnectionList::Kind::Server ? QStringLiteral("GvcsServer") : QStringLiteral("GvcsClient"));
    EXPECT_EQ(rows[0].desc, QStringLiteral("Gardova CS Data Source Name"));
    EXPECT_EQ(rows[0].dbEngine, QStringLiteral("Interbase"));
    EXPECT_EQ(rows[0].ipAddr, seed.ipAddr);
    EXPECT_TRUE(rows[0].dbName.isEmpty());

    const dbf::Table t = dbf::Table::open(list.path());
    // A client list has five fields and a server list four, and fieldIndex must find serv_id when
    // it is given in lower case.
    EXPECT_EQ(t.fields().size(), kind == ConnectionList::Kind::Server ? 4u : 5u);
    EXPECT_EQ(t.fields()[0].width, 30);
    EXPECT_GE(t.fieldIndex(QStringLiteral("serv_id")), 0);
}

TEST_P(ConnectionListTest, EditsKeepNamesUniqueAndDeletePacks)
{
    const auto kind = GetParam();
    gv::test::TempDir dir;
    ConnectionList list(kind, dir.path());
    const QString seedId = ConnectionList::seed(kind).servId;

    // The fields in order are servId, desc, ipAddr, dbEngine and dbName.
    EXPECT_TRUE(list.add({QStringLiteral("Branch"), QStringLiteral("Branch office"), QStringLiteral("10.0.0.5"),
                          QStringLiteral("MS-SQL Server"), QString()}));
    EXPECT_FALSE(list.add({QStringLiteral("BRANCH"), {}, {}, {}, {}}));  // Serv_Id without regard to case
    // A name made only of blanks counts as empty and is refused.
    EXPECT_FALSE(list.add({QStringLiteral("  "), {}, {}, {}, {}}));
    // find ignores letter case, as add does.
    ASSERT_TRUE(list.find(QStringLiteral("branch")).has_value());
    EXPECT_EQ(list.find(QStringLiteral("branch"))->dbEngine, QStringLiteral("MS-SQL Server"));

    // update is keyed by the old name and may rename the row.
    EXPECT_TRUE(list.update(QStringLiteral("Branch"), {QStringLiteral("Annex"), QStringLiteral("Annex"), {}, QStringLiteral("Interbase"), {}}));
    // The rename onto the seed's name is refused, and Annex stays as it was.
    EXPECT_FALSE(list.update(QStringLiteral("Annex"), {seedId, {}, {}, {}, {}}));  // would duplicate
    EXPECT_FALSE(list.find(QStringLiteral("Branch")).has_value());

    // Two rows remain, Annex and the seed. Sorted by servId, Annex comes first because A sorts
    // before the G that both seed names start with.
    const auto rows = list.entries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].servId, QStringLiteral("Annex"));  // Serv_Id order

    // remove matches without regard to case, so the second call finds nothing and returns false.
    EXPECT_TRUE(list.remove(QStringLiteral("ANNEX")));
    EXPECT_FALSE(list.remove(QStringLiteral("Annex")));
    // The raw file count would include rows marked deleted, so a count of one shows that the
    // delete packed the file.
    EXPECT_EQ(dbf::Table::open(list.path()).recordCount(), 1u);  // packed: no deleted row left

    // Reopening finds the existing file (whatever its letter case) and keeps its rows.
    ConnectionList again(kind, dir.path());
    // A new object on the same folder must neither recreate nor reseed the file.
    EXPECT_EQ(again.entries().size(), 1u);
}

TEST(ConnectionList, ExistingFileIsFoundWithoutRegardToCase)
{
    gv::test::TempDir dir;
    {
        // The file is written under an all-lower-case name. If the list did not find it, it would
        // create its own file, and the only row would be the seed rather than Mine.
        dbf::Table t = dbf::Table::create(dir.file(QStringLiteral("cserver.dbf")),
                                          {{QStringLiteral("Serv_Id"), dbf::FieldType::Character, 30, 0},
                                           {QStringLiteral("Desc"), dbf::FieldType::Character, 40, 0},
                                           {QStringLiteral("DBEngine"), dbf::FieldType::Character, 30, 0},
                                           {QStringLiteral("DBname"), dbf::FieldType::Character, 60, 0}});
        t.append({QStringLiteral("Mine"), QStringLiteral("d"), QStringLiteral("Interbase"), QString()});
    }
    ConnectionList list(ConnectionList::Kind::Server, dir.path());
    const auto rows = list.entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].servId, QStringLiteral("Mine"));
}

// A list another program wrote may order its fields otherwise and carry
// fields of its own: rows are written by field name, and a foreign field
// keeps its value through an edit.
TEST(ConnectionList, EditsWriteByFieldNameWhateverTheFieldOrder)
{
    gv::test::TempDir dir;
    {
        // The fields come in another order than the list's own, with Note, which the list does not
        // know, and without Desc.
        dbf::Table t = dbf::Table::create(dir.file(QStringLiteral("CClient.DBF")),
                                          {{QStringLiteral("DBname"), dbf::FieldType::Character, 60, 0},
                                           {QStringLiteral("Note"), dbf::FieldType::Character, 10, 0},
                                           {QStringLiteral("IP_Addr"), dbf::FieldType::Character, 15, 0},
                                           {QStringLiteral("Serv_Id"), dbf::FieldType::Character, 30, 0},
                                           {QStringLiteral("DBEngine"), dbf::FieldType::Character, 30, 0}});
        t.append({QStringLiteral("GVMAIN"), QStringLiteral("keep"), QStringLiteral("10.0.0.1"), QStringLiteral("Main"),
                  QStringLiteral("Interbase")});
    }
    ConnectionList list(ConnectionList::Kind::Client, dir.path());
    ASSERT_TRUE(list.add({QStringLiteral("Branch"), QStringLiteral("Branch office"), QStringLiteral("10.0.0.5"),
                          QStringLiteral("MS-SQL Server"), QStringLiteral("GVBRANCH")}));
    // This renames Main to Head and changes every known field; Desc is given empty because the
    // file cannot hold it.
    ASSERT_TRUE(list.update(QStringLiteral("Main"), {QStringLiteral("Head"), QString(), QStringLiteral("10.0.0.2"),
                                                     QStringLiteral("Interbase"), QStringLiteral("GVHEAD")}));

    const struct {
        const char* servId;
        const char* ipAddr;
        const char* dbEngine;
        const char* dbName;
    } expected[] = {{"Branch", "10.0.0.5", "MS-SQL Server", "GVBRANCH"}, {"Head", "10.0.0.2", "Interbase", "GVHEAD"}};
    for (const auto& e : expected) {
        const auto row = list.find(QLatin1String(e.servId));
        ASSERT_TRUE(row.has_value()) << e.servId;
        EXPECT_EQ(row->ipAddr, QLatin1String(e.ipAddr));
        EXPECT_EQ(row->dbEngine, QLatin1String(e.dbEngine));
        EXPECT_EQ(row->dbName, QLatin1String(e.dbName));
        EXPECT_TRUE(row->desc.isEmpty());  // the list has no Desc field
    }
    const dbf::Table t = dbf::Table::open(list.path());
    // dBase values keep their padding, hence trimmed. Record 0 is still the edited row, so the
    // update rewrote it in place and Note survived.
    EXPECT_EQ(t.value(0, QStringLiteral("Note")).trimmed(), QStringLiteral("keep"));
    EXPECT_EQ(t.value(0, QStringLiteral("Serv_Id")).trimmed(), QStringLiteral("Head"));
}

// Without the name field nothing could be found again: such a file is refused
// as damaged, and left as it was.
TEST(ConnectionList, ListWithoutNameFieldIsRefused)
{
    gv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("CClient.DBF"));
    {
        // Serv_Ix differs from the name field by one letter, so the file has no name field.
        dbf::Table t = dbf::Table::create(path, {{QStringLiteral("Serv_Ix"), dbf::FieldType::Character, 30, 0},
                                                 {QStringLiteral("IP_Addr"), dbf::FieldType::Character, 15, 0}});
        t.append({QStringLiteral("Main"), QStringLiteral("10.0.0.1")});
    }
    ConnectionList list(ConnectionList::Kind::Client, dir.path());
    // Reads throw as well as writes.
    EXPECT_THROW(list.entries(), dbf::DbfError);
    EXPECT_THROW(list.add({QStringLiteral("Branch"), {}, QStringLiteral("10.0.0.5"), {}, {}}), dbf::DbfError);
    EXPECT_THROW(list.remove(QStringLiteral("Main")), dbf::DbfError);
    // The refused add and remove left the file with its one record.
    EXPECT_EQ(dbf::Table::open(path).recordCount(), 1u);
}

// The third argument names each instance Server or Client in the test output.
INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionListTest,
                         ::testing::Values(ConnectionList::Kind::Server, ConnectionList::Kind::Client),
                         [](const auto& info) {
                             return info.param == ConnectionList::Kind::Server ? std::string("Server")
                                                                               : std::string("Client");
                         });

}  // namespace
}  // namespace gv::db
