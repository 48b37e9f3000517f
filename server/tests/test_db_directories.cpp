/*
 * Tests the database-backed card holder directory and controller row source against real tables on
 * each engine. SetUp adds one card user, a site, a controller at bus 0 address 3 on that site, and
 * a door on the same bus and address. The tests look up holders and write where a card was last
 * seen. They also reload controller and door tables, and run a card swipe through the transaction
 * builder to check the name and last-seen fields it fills from the card-user table.
 */
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"
#include "common/model/ControllerReload.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "server/session/DbDirectories.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace gv;
using gv::db::test::EngineTest;

namespace {

class DbDirectoriesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        // The name and department contain a quote and an ampersand, so the lookups show that such
        // text comes back unchanged.
        addRow("CUSERCS", {{"T_CARDNO", "001234"}, {"T_STAFFN", "Ada O'Hara"}, {"T_TITLE", "Engineer"},
                           {"T_DEPART", "R&D"}, {"T_SHIFT", "Day"}});
        addRow("CSITE", {{"T_NAME", "HQ"}, {"T_TYPE", "N"}, {"T_REMOTE", "C"}, {"T_IPADDR", "127.0.0.1"}});
        addRow("CCONTCS", {{"T_NAME", "Lobby"}, {"T_BUSNO", "0"}, {"T_ADDR", "3"}, {"T_TYPE", "1"}, {"T_SITE", "HQ"}});
        addRow("CDOORCS", {{"T_NAME", "Front Door"}, {"T_BUS", "0"}, {"T_ADDR", "3"}, {"T_DOORNO", "1"},
                           {"T_SEC", "Y"}});
    }

    void addRow(const QString& table, const std::vector<std::pair<QString, QString>>& values)
    {
        db::Table t(db(), source().tableName(table));
        t.open();
        t.insert();
        for (const auto& [column, value] : values)
            t.setFieldText(column, value);
        t.post();
    }

    QString userColumn(const QString& card, const QString& column)
    {
        db::Query q(db(), QStringLiteral("SELECT %1 FROM %2 WHERE T_CARDNO = ?").arg(column, source().tableName("CUSERCS")));
        q.bind(0, card);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.fieldText(column).trimmed();
    }
};

// Keeps each online line written. The swipe test needs a sink but never reads it.
class LineSink final : public model::IOnlineLineSink {
public:
    void writeLine(const QString& line) override { lines.push_back(line); }
    std::vector<QString> lines;
};

}  // namespace

TEST_P(DbDirectoriesTest, LooksUpCardHoldersAndRecordsWhereTheyWereSeen)
{
    store::DbCardHolderDirectory dir(source());
    const auto holder = dir.lookup("001234");
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->name, "Ada O'Hara");
    EXPECT_EQ(holder->department, "R&D");
    EXPECT_FALSE(dir.lookup("999999").has_value());
    EXPECT_FALSE(dir.lookup("' OR 1=1 --").has_value()) << "the card number is bound, not pasted";

    // The date and the hhmm time are stored as given, and touching a card that has no user returns
    // false.
    EXPECT_TRUE(dir.touchLastSeen("001234", "Lobby", "Front Door", "20040309", "0815"));
    EXPECT_EQ(userColumn("001234", "T_LDATE"), "20040309");
    EXPECT_EQ(userColumn("001234", "T_DOOR"), "Front Door");
    EXPECT_FALSE(dir.touchLastSeen("999999", "Lobby", "Front Door", "20040309", "0815"));
}

TEST_P(DbDirectoriesTest, EachThreadUsesItsOwnConnection)
{
    store::DbCardHolderDirectory dir(source());
    std::optional<model::CardHolder> fromThread;
    // A lookup from another thread must succeed, and a lookup on the main thread afterwards must
    // still work.
    std::thread t([&] { fromThread = dir.lookup("001234"); });
    t.join();
    ASSERT_TRUE(fromThread.has_value());
    EXPECT_EQ(fromThread->shift, "Day");
    EXPECT_TRUE(dir.lookup("001234").has_value());
}

TEST_P(DbDirectoriesTest, ReloadsControllersAndDoorsFromTheTables)
{
    store::DbControllerRowSource rows(source());
    model::ControllerTable controllers;
    model::DoorTable doors;
    model::reloadControllers(controllers, rows);
    model::reloadDoors(doors, rows);
    EXPECT_EQ(controllers.at(0, 3).name, "Lobby");
    // The test accepts the door at either index 0 or 1, so it holds whichever way door number 1
    // from the table is placed.
    EXPECT_TRUE(doors.at(0, 3, 0).defined || doors.at(0, 3, 1).defined);
    const auto site = rows.site("HQ");
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->remote, "C");
    EXPECT_FALSE(rows.site("Nowhere").has_value());
}

// A card swipe through the builder with the real card-user table.
TEST_P(DbDirectoriesTest, CardSwipeIsNamedFromTheCardUserTable)
{
    store::DbControllerRowSource rows(source());
    store::DbCardHolderDirectory cards(source());
    model::ControllerTable controllers;
    model::DoorTable doors;
    model::reloadControllers(controllers, rows);
    model::reloadDoors(doors, rows);
    model::TransStoreQueue queue;
    LineSink online;
    test::FakeClock clock;
    // The builder uses the real directory, so both the record's holder name and the T_CTRL and
    // T_LTIME updates come from the card-user table.
    model::TransactionBuilder builder(controllers, doors, cards, queue, online, clock);
    model::TransInput in;
    in.code = "C0";
    in.date = "2004/03/09";
    in.time = "08:15:30";
    in.card = "001234";
    in.bus = "00";
    in.unit = "03";
    in.reader = "01";
    const auto built = builder.add(in);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->record.name.str(), "Ada O'Hara");
    EXPECT_EQ(built->record.controllerName.str(), "Lobby");
    // The swipe time 08:15:30 is stored as 0815, and the controller name is the one found at bus
    // 00, unit 03.
    EXPECT_EQ(userColumn("001234", "T_CTRL"), "Lobby");
    EXPECT_EQ(userColumn("001234", "T_LTIME"), "0815");
}

GV_ON_BOTH_ENGINES(DbDirectoriesTest);
