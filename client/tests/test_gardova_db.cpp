// The client data module on both engines: opening, codes, calculated
// columns, change notices, the card-user audit files and the connection list.
#include "ClientFixture.h"

#include "client/CardUserAudit.h"
#include "client/OpenProgress.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/model/ControllerModels.h"

#include <QFile>

namespace gv::client {
namespace {

using test::GardovaDBTest;

// Records the title, each step as "label@position", and whether the module reported loading at
// every step. loadingSeen starts true and is ANDed at each step, so one step outside loading
// leaves it false for good.
struct RecordingProgress final : IOpenProgress {
    explicit RecordingProgress(const TGardovaDB& m) : module(m) {}
    void begin(const QString& t) override { title = t; }
    void step(const QString& label, int position) override
    {
        steps << label + u'@' + QString::number(position);
        loadingSeen = loadingSeen && module.isLoading();
    }
    void end() override { ended = true; }
    const TGardovaDB& module;
    QString title;
    QStringList steps;
    bool loadingSeen = true;
    bool ended = false;
};

TEST_P(GardovaDBTest, OpensEveryTableInOrderWhileTheLoadingFlagHolds)
{
    RecordingProgress progress(*module);
    std::vector<bool> busy;
    // The listener logs every change of the loading flag. Expecting exactly {true, false} shows it
    // fires once on entry and once on exit, never per table.
    module->setLoadingListener([&](bool loading) { busy.push_back(loading); });
    EXPECT_FALSE(module->isLoading());
    module->openAllTables(&progress);
    EXPECT_FALSE(module->isLoading());
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(progress.loadingSeen);
    EXPECT_TRUE(progress.ended);
    EXPECT_EQ(progress.title, "Table Loading In Progress ... Please wait");
    // There is one step per table, 21 in all, each numbered and positioned: step 1 at 5, step 14
    // at 80, step 21 at 98.
    ASSERT_EQ(progress.steps.size(), 21);
    EXPECT_EQ(progress.steps.first(), "1. Department Table@5");
    EXPECT_EQ(progress.steps[13], "14. Map Table@80");
    EXPECT_EQ(progress.steps.last(), "21. Shift Table@98");
    // Each table listed in clientTables() must be open on its expected index, compared
    // case-insensitively by upper-casing both names.
    for (const ClientTableInfo& info : clientTables()) {
        db::Table& t = module->table(info.id);
        EXPECT_TRUE(t.isOpen()) << info.component;
        EXPECT_EQ(t.indexName().toUpper(), QString::fromLatin1(info.index).toUpper()) << info.component;
    }
    // Opened on their indexes, at the first row: the seeded codes in order.
    EXPECT_EQ(module->table(ClientTable::TimeZone).fieldText("T_NAME"), "00");
    EXPECT_EQ(module->table(ClientTable::SysUser).fieldText("T_USERID"), "Tavrin");
    // Opening over the seeded data posts nothing, so no change notice is sent.
    EXPECT_TRUE(notifier.names.isEmpty()) << notifier.names.join(u',').toStdString();

    // A pending edit is posted by closing, and everything ends closed.
    db::Table& tz = module->table(ClientTable::TimeZone);
    // The edit is left pending without post(); closeAllTables posts it. That gives exactly one CTZ
    // notice, and a separate query reads the new text back from the database.
    tz.edit();
    tz.setFieldText("T_DESC", "Closed by close-all");
    module->closeAllTables();
    for (const ClientTableInfo& info : clientTables())
        EXPECT_FALSE(module->table(info.id).isOpen()) << info.component;
    EXPECT_EQ(notifier.names, QStringList{module->tableName("CTZ")});
    db::Query q(db(), "SELECT T_DESC FROM CTZ WHERE T_NAME = ?");
    q.bind(0, QStringLiteral("00"));
    q.open();
    EXPECT_EQ(q.fieldText("T_DESC"), "Closed by close-all");
}

TEST_P(GardovaDBTest, OpeningPutsCodesInTwoDigitFormPostingOnlyTheRowsThatChange)
{
    // Binds the values by position in list order, then executes the statement once.
    const auto insert = [&](const char* sql, const QStringList& values) {
        db::Query q(db(), QLatin1String(sql));
        for (int i = 0; i < values.size(); ++i)
            q.bind(i, values[i]);
        q.execute();
    };
    insert("INSERT INTO CSUSERCS (T_USERID, T_MENU) VALUES (?, ?)", {"Bea", "3"});
    insert("INSERT INTO CSUSERCS (T_USERID, T_MENU) VALUES (?, ?)", {"Cai", "12"});
    insert("INSERT INTO CSUSERCS (T_USERID, T_MENU) VALUES (?, ?)", {"Dov", "xy"});  // not a number: kept
    insert("INSERT INTO CMENUCS (T_NAME, T_DESC) VALUES (?, ?)", {"7", "Seven"});
    insert("INSERT INTO CMENUCS (T_NAME, T_DESC) VALUES (?, ?)", {"5", "Five"});

    // Opening rewrites numeric codes to two digits: Bea "3" becomes "03", and menus "5" and "7"
    // become "05" and "07". Cai's "12" is already two digits and is not posted, which leaves one
    // user notice and two menu notices.
    module->openAllTables();
    const auto codes = [&](ClientTable id, const QString& key, const QString& code) {
        QStringList out;
        db::Table& t = module->table(id);
        for (t.first(); !t.eof(); t.next())
            out << t.fieldText(key) + u'=' + t.fieldText(code);
        return out;
    };
    EXPECT_EQ(codes(ClientTable::SysUser, "T_USERID", "T_MENU"),
              (QStringList{"Bea=03", "Cai=12", "Dov=xy", "Tavrin=00"}));
    // "00=Default" is the seeded menu row. Rows come back in key order, so "05" precedes "07"
    // although "7" was inserted first.
    EXPECT_EQ(codes(ClientTable::Menu, "T_NAME", "T_DESC"), (QStringList{"00=Default", "05=Five", "07=Seven"}));
    const QString users = module->tableName("CSUSERCS");
    const QString menus = module->tableName("CMENUCS");
    EXPECT_EQ(notifier.names, (QStringList{users, menus, menus}));

    // Nothing left to change: a second open posts nothing.
    notifier.names.clear();
    // The codes are already converted, so a second open is a no-op as far as notices go.
    module->openAllTables();
    EXPECT_TRUE(notifier.names.isEmpty()) << notifier.names.join(u',').toStdString();
}

TEST_P(GardovaDBTest, EveryPostAndDeleteIsAnnouncedExceptDuringTheBulkImport)
{
    module->openAllTables();
    // addRow posts one notice; the edit and post add a second and the remove a third, all under
    // the engine's name for CTZ.
    addRow(ClientTable::TimeZone, {{"T_NAME", "05"}, {"T_DESC", "Office"}});
    db::Table& tz = module->table(ClientTable::TimeZone);
    ASSERT_TRUE(tz.findKey({"05"}));
    tz.edit();
    tz.setFieldText("MON", "01");
    tz.post();
    tz.remove();
    const QString ctz = module->tableName("CTZ");
    EXPECT_EQ(notifier.names, (QStringList{ctz, ctz, ctz}));

    notifier.names.clear();
    // While bulk import is on, posts to Depart and User send no notices. Turning it off brings
    // notices back at once for the next post.
    module->setBulkImport(true);
    addRow(ClientTable::Depart, {{"T_NAME", "Sales"}});
    addRow(ClientTable::User, {{"T_CARDNO", "700001"}});
    EXPECT_TRUE(notifier.names.isEmpty());
    module->setBulkImport(false);
    addRow(ClientTable::Depart, {{"T_NAME", "Stores"}});
    EXPECT_EQ(notifier.names, QStringList{module->tableName("CDEPART")});
}

TEST_P(GardovaDBTest, CardUserChangesThroughTheUserTableAreAudited)
{
    module->openAllTables();
    // The logged-in id is written into every audit line as "[Anna]".
    module->setLoggedInUserId("Anna");
    addRow(ClientTable::User, {{"T_CARDNO", "100042"}, {"T_STAFFN", "Ida Rusk"}});
    // Advancing the clock 61000 ms moves the time from 08:15:07 for the add to 08:16:08 for the
    // edit and delete.
    clock.advanceMs(61000);
    db::Table& users = module->table(ClientTable::User);
    ASSERT_TRUE(users.findKey({"100042"}));
    users.edit();
    users.setFieldText("T_CARDNO", "100043");
    users.post();
    users.edit();
    // An edit posted with no field changed must add no Edited line; the Edited file below holds
    // exactly one line.
    users.post();  // nothing changed, nothing written
    ASSERT_TRUE(users.findKey({"100043"}));
    users.remove();
    // The look-up twin writes no audit line.
    addRow(ClientTable::FindUser, {{"T_CARDNO", "100099"}});

    const QString folder = programFolder.path();
    const auto lines = [&](CardUserAudit::Kind kind) {
        return QString::fromLatin1(programFolder.read(CardUserAudit::fileName(kind)));
    };
    // Each line is "yyyy/MM/dd hh:mm:ss", then "[User:[id][A|E|D]{card}]", then CRLF. The Edited
    // and Deleted lines both carry the new card number 100043.
    EXPECT_EQ(lines(CardUserAudit::Kind::Added), "2004/03/09 08:15:07[User:[Anna][A]{100042}]\r\n");
    EXPECT_EQ(lines(CardUserAudit::Kind::Edited), "2004/03/09 08:16:08[User:[Anna][E]{100043}]\r\n");
    EXPECT_EQ(lines(CardUserAudit::Kind::Deleted), "2004/03/09 08:16:08[User:[Anna][D]{100043}]\r\n");
    // The file checked at this name must not be readable by other users.
    EXPECT_FALSE(QFile::permissions(QDir(folder).filePath("UQ6OA._XP")) & QFileDevice::ReadOther);

    // Appended, not rewritten.
    addRow(ClientTable::User, {{"T_CARDNO", "100050"}});
    // A second add is appended, giving two CRLF-terminated lines in the Added file.
    EXPECT_EQ(lines(CardUserAudit::Kind::Added).count(u'\n'), 2);
}

TEST_P(GardovaDBTest, CalculatedColumnsAndTheControllerModelByAddress)
{
    module->openAllTables();
    // TimeSet intervals are built from HHMM pairs: START01 "0700" and END01 "1200" give "07:00 to
    // 12:00". A "0000" pair still yields a full text.
    addRow(ClientTable::TimeSet, {{"T_NAME", "02"}, {"START01", "0700"}, {"END01", "1200"}, {"START02", "0830"},
                                  {"END02", "1715"}, {"START03", "0000"}, {"END03", "0000"}});
    // FloorZone intervals join the two stored values unchanged with " to ", as in "01 to 05".
    addRow(ClientTable::FloorZone, {{"T_NAME", "03"}, {"START01", "01"}, {"END01", "05"}, {"START06", "10"},
                                    {"END06", "12"}});
    // Holiday T_DATE is month then day, so "1225" shows as day/month "25/12".
    addRow(ClientTable::Holiday1, {{"T_DATE", "1225"}, {"T_DESC", "Christmas"}});
    addRow(ClientTable::Controller, {{"T_NAME", "Gate"}, {"T_ADDR", "4"}, {"T_TYPE", "2"}});
    addRow(ClientTable::Controller, {{"T_NAME", "Attic"}, {"T_ADDR", "9"}, {"T_TYPE", "Q"}});
    // Zulu shares address 4 with Gate but has type "Q", which matches no model code and shows as
    // "Unknown".
    addRow(ClientTable::Controller, {{"T_NAME", "Zulu"}, {"T_ADDR", "4"}, {"T_TYPE", "Q"}});

    db::Table& ts = module->table(ClientTable::TimeSet);
    ASSERT_TRUE(ts.findKey({"02"}));
    EXPECT_EQ(ts.fieldText("Interval1"), "07:00 to 12:00");
    EXPECT_EQ(ts.fieldText("Interval2"), "08:30 to 17:15");
    EXPECT_EQ(ts.fieldText("Interval3"), "00:00 to 00:00");
    db::Table& fz = module->table(ClientTable::FloorZone);
    ASSERT_TRUE(fz.findKey({"03"}));
    EXPECT_EQ(fz.fieldText("Interval1"), "01 to 05");
    EXPECT_EQ(fz.fieldText("Interval6"), "10 to 12");
    db::Table& hol = module->table(ClientTable::Holiday1);
    ASSERT_TRUE(hol.findKey({"1225"}));
    EXPECT_EQ(hol.fieldText("DateStr"), "25/12");

    db::Table& ctl = module->table(ClientTable::Controller);
    ASSERT_TRUE(ctl.findKey({"Attic"}));
    EXPECT_EQ(ctl.fieldText("CType"), "Unknown");
    ASSERT_TRUE(ctl.findKey({"Gate"}));
    EXPECT_EQ(ctl.fieldText("CType"), model::ModelCatalogue::client().nameFromCode("2"));
    EXPECT_NE(ctl.fieldText("CType"), "Unknown");
    // The first controller in name order at the address gives the model.
    EXPECT_EQ(module->controllerModelByAddress("4"), model::ModelCatalogue::client().nameFromCode("2"));
    EXPECT_EQ(module->controllerModelByAddress("9"), "Unknown");
    EXPECT_EQ(module->controllerModelByAddress("15"), "Unknown");
}

TEST_P(GardovaDBTest, DistinctShiftsOfTheCardUsers)
{
    module->openAllTables();
    for (const auto& [card, shift] : std::vector<std::pair<QString, QString>>{
             {"1", "Night"}, {"2", "Day"}, {"3", "Night"}, {"4", "Day"}, {"5", "Early"}})
        addRow(ClientTable::User, {{"T_CARDNO", card}, {"T_SHIFT", shift}});
    // Five users share three shifts; duplicates collapse and the result is sorted.
    EXPECT_EQ(module->userShifts(), (QStringList{"Day", "Early", "Night"}));
}

// Each GardovaDBTest case runs once on SQLite and once on PostgreSQL, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, GardovaDBTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL), db::test::engineName);

// --- without a shared database -------------------------------------------

TEST(GardovaDBNames, TheEngineTextChoosesOwnerPrefixedOrBareNames)
{
    // tableNamesFor depends only on the engine text. "MS-SQL Server" gives "dbo."-prefixed names
    // and "InterBase" gives bare ones: 26 each, in the same order, with no duplicates, each known
    // to db::findTable.
    db::DataSource ms;
    ms.dbEngine = QStringLiteral("MS-SQL Server");
    db::DataSource ib;
    ib.dbEngine = QStringLiteral("InterBase");
    QStringList prefixed = TGardovaDB::tableNamesFor(ms);
    const QStringList bare = TGardovaDB::tableNamesFor(ib);
    ASSERT_EQ(prefixed.size(), 26);
    ASSERT_EQ(bare.size(), 26);
    EXPECT_EQ(prefixed.removeDuplicates(), 0);
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(prefixed[i], "dbo." + bare[i]);
        EXPECT_NE(db::findTable(bare[i]), nullptr) << bare[i].toStdString();
    }
    EXPECT_TRUE(bare.contains("CUSERCS") && bare.contains("CTRANSCS") && bare.contains("CTRACK"));
    // One shift statement serves every engine; only the owner prefix differs.
    EXPECT_EQ(distinctShiftSql(ms.tableName("CUSERCS")),
              "SELECT T_SHIFT FROM dbo.CUSERCS GROUP BY T_SHIFT ORDER BY T_SHIFT");
    EXPECT_EQ(distinctShiftSql(ib.tableName("CUSERCS")),
              "SELECT T_SHIFT FROM CUSERCS GROUP BY T_SHIFT ORDER BY T_SHIFT");
}

TEST(GardovaDBConnect, AFailedConnectionShowsTheBoxAndLeavesTheModuleDisconnected)
{
    // "Broken" points at a port with no listener, and "Unknown" names a driver that is not
    // supported. Both must fail the same way.
    gv::test::TempDir folder;
    // Nothing listens on port 1.
    folder.write("DataSources.ini", "[Broken]\r\nDriver=PostgreSQL\r\nHost=127.0.0.1\r\nPort=1\r\nDatabase=x\r\n"
                                    "[Unknown]\r\nDriver=Paradox\r\n");
    gv::test::RecordingMessageBoxes boxes;
    TGardovaDB module(folder.path(), boxes);
    for (const char* name : {"Broken", "Unknown"}) {
        boxes.clear();
        // Each failure shows exactly one box titled "Gardova", leaves the module disconnected, and
        // makes table() throw DbError.
        EXPECT_FALSE(module.chooseEngineAndConnect({QLatin1String(name), {}, "127.0.0.1", "InterBase", {}})) << name;
        EXPECT_FALSE(module.isConnected());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().title, "Gardova");
        EXPECT_EQ(boxes.last().text, "Unable to establish DB connection");
        EXPECT_THROW(module.table(ClientTable::User), db::DbError);
    }
    // Not connected: opening and closing everything does nothing.
    module.openAllTables();
    module.closeAllTables();

    // The embedded fallback connects, with "dbo." names on the second engine kind.
    EXPECT_TRUE(module.chooseEngineAndConnect({"GvcsClient", {}, "127.0.0.1", "MS-SQL Server", {}}));
    EXPECT_EQ(module.tableName("CUSERCS"), "dbo.CUSERCS");
    EXPECT_EQ(module.currentTableNames().first(), "dbo.CDEPART");
}

TEST(GardovaDBConnectionList, AMissingListIsRecreatedWithItsOneSeedRow)
{
    gv::test::TempDir folder;
    gv::test::RecordingMessageBoxes boxes;
    TGardovaDB module(folder.path(), boxes);
    // Building the module alone creates CClient.DBF.
    ASSERT_TRUE(QFile::exists(folder.file("CClient.DBF")));
    ASSERT_TRUE(module.connectionList().add({"Second", "desc", "10.0.0.2", "InterBase", {}}));
    ASSERT_EQ(module.connectionList().entries().size(), 2u);

    // With the file deleted, entries() recreates it holding only the seed row. The added "Second"
    // row is gone and no box is shown.
    ASSERT_TRUE(QFile::remove(folder.file("CClient.DBF")));
    const auto rows = module.connectionList().entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].servId, "GvcsClient");
    EXPECT_EQ(rows[0].desc, "Gardova CS Data Source Name");
    EXPECT_EQ(rows[0].ipAddr, "127.0.0.1");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST(GardovaDBPickLists, TheCardCacheFillsThePickLists)
{
    gv::test::TempDir folder;
    gv::test::RecordingMessageBoxes boxes;
    TGardovaDB module(folder.path(), boxes);
    QStringList cards, names, codes;
    // With an empty card cache, cards holds only "000000" and "999999", names holds "Unlisted
    // User" and codes is empty.
    module.fillPickLists(&cards, &names, &codes);
    EXPECT_EQ(cards, (QStringList{"000000", "999999"}));
    EXPECT_EQ(names, QStringList{"Unlisted User"});
    EXPECT_TRUE(codes.isEmpty());
    // cardCache() is assignable, so the cache can be filled directly without a database.
    module.cardCache() = {{"100001", "Ann Ash", "S1"}, {"100002", "Bo Birch", "S2"}};
    // A null names pointer skips that list. The cached cards fall between the two fixed entries,
    // and the codes follow the cache order.
    module.fillPickLists(&cards, nullptr, &codes);
    EXPECT_EQ(cards, (QStringList{"000000", "100001", "100002", "999999"}));
    EXPECT_EQ(codes, (QStringList{"S1", "S2"}));
    EXPECT_EQ(names, QStringList{"Unlisted User"});  // not asked for: untouched
}

}  // namespace
}  // namespace gv::client
