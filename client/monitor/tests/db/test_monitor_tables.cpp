// The monitor's reads and writes of the shared tables, and the card-holder
// look-up, on both engines.
#include "client/PcSetting.h"
#include "client/monitor/CardLocator.h"
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Table.h"

namespace gv::client {
namespace {

// Checks the monitor's table adapter and the card locator against a seeded database, once on each
// engine through GV_ON_BOTH_ENGINES. SetUp opens all tables and adds one site, two controllers
// (one naming a site that does not exist), two doors and three card users. The users differ in end
// date and active flag. editUser changes one user row, found by card number. The tests list doors,
// controllers and filtered users, post door security, read photos, and look card holders up by
// each choice the locator offers.
class MonitorTablesTest : public test::GardovaDBTest {
protected:
    void SetUp() override
    {
        test::GardovaDBTest::SetUp();
        // When the engine is not available the base fixture skips, so no table is touched.
        if (IsSkipped())
            return;
        module->openAllTables();
        addRow(ClientTable::Site, {{"T_NAME", "Harbour"}, {"T_TYPE", "N"}});
        addRow(ClientTable::Controller, {{"T_NAME", "Tower"}, {"T_BUSNO", "01"}, {"T_ADDR", "03"}, {"T_SITE", "Harbour"}});
        // Annex names the site "Nowhere", which is not in the site table. This gives the
        // missing-site case.
        addRow(ClientTable::Controller, {{"T_NAME", "Annex"}, {"T_BUSNO", "00"}, {"T_ADDR", "02"}, {"T_SITE", "Nowhere"}});
        addRow(ClientTable::Door, {{"T_NAME", "Vault"}, {"T_BUS", "01"}, {"T_ADDR", "03"}, {"T_DOORNO", "05"}, {"T_SEC", "N"}});
        addRow(ClientTable::Door, {{"T_NAME", "Lobby"}, {"T_BUS", "00"}, {"T_ADDR", "02"}, {"T_DOORNO", "00"}, {"T_SEC", "Y"}});
        // Ann's end date, 2004/03/08, falls before the test date 2004/03/09, so she is expired.
        // Cy's end date equals the test date, so he is not. Bob is inactive with "N". Ann's misc1
        // holds a quote for the locker search.
        addUser("000123", "Ann Lee", "S1", "2004/01/01", "2004/03/08", "Y", "O'Brien");
        addUser("000456", "Bob Stone", "S2", "2004/01/01", "2099/12/31", "N", "");
        addUser("000789", "Cy Young", "S3", "2004/01/01", "2004/03/09", "Y", "");
        // Notifications raised while seeding are cleared, so tests see only their own.
        notifier.names.clear();
    }

    // Finds the row through the I_CARDNO index, then edits, applies the change and posts. If the
    // card is missing, the assertion fails and returns from this helper only.
    void editUser(const QString& card, const std::function<void(db::Table&)>& change)
    {
        db::Table t(module->database(), module->tableName(QStringLiteral("CUSERCS")));
        t.setIndexName(QStringLiteral("I_CARDNO"));
        t.open();
        ASSERT_TRUE(t.findKey({card}));
        t.edit();
        change(t);
        t.post();
    }

    void addUser(const char* card, const char* name, const char* staff, const char* start, const char* end,
                 const char* active, const char* misc1)
    {
        // Every user gets access "01", which appears in the card-user row checked below.
        addRow(ClientTable::User, {{"T_CARDNO", card}, {"T_STAFFN", name}, {"T_STAFFC", staff}, {"T_SDATE", start},
                                   {"T_EDATE", end}, {"T_ACTIVE", active}, {"T_MISC1", misc1}, {"T_ACCESS", "01"}});
    }
};

TEST_P(MonitorTablesTest, ListsDoorsControllersAndCardUsers)
{
    DataModuleMonitorTables tables(*module);
    ASSERT_TRUE(tables.databaseConnected());
    const auto doors = tables.doorList();
    ASSERT_EQ(doors.size(), 2u);
    // Lobby, on bus 00, comes before Vault, on bus 01, even though it was added second.
    EXPECT_EQ(doors[0].name, u"Lobby") << "index order";
    EXPECT_EQ(doors[1].doorNo, u"05");
    const auto controllers = tables.controllerList();
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_EQ(controllers[1].name, u"Tower");
    EXPECT_EQ(controllers[1].siteType, u"N");
    EXPECT_EQ(controllers[1].siteName, u"Harbour");
    // controllers[0] is Annex, whose site is missing, so the site type is empty.
    EXPECT_EQ(controllers[0].siteType, u"") << "a missing site";

    // Lists the card numbers in one list as of 2004/03/09.
    const auto names = [&](CardUserList list) {
        QStringList out;
        for (const CardUserEntry& u : tables.cardUsers(list, QStringLiteral("2004/03/09")))
            out << u.cardNo;
        return out;
    };
    // Installed holds all three users. Expired holds only Ann (2004/03/08 < 2004/03/09). Inactive
    // holds only Bob, whose flag is "N".
    EXPECT_EQ(names(CardUserList::Installed), (QStringList{"000123", "000456", "000789"}));
    EXPECT_EQ(names(CardUserList::Expired), QStringList{"000123"});
    EXPECT_EQ(names(CardUserList::Inactive), QStringList{"000456"});
    const auto rows = TClientMonitor::cardUserRows(CardUserList::Expired, tables.cardUsers(CardUserList::Expired, QStringLiteral("2004/03/09")));
    ASSERT_EQ(rows.size(), 1u);
    // The row starts with a 1-based index and ends with "Yes" from Ann's active flag "Y". The
    // fifth cell is empty.
    EXPECT_EQ(rows[0].cells, (QStringList{"1", "000123", "S1", "Ann Lee", "", "2004/01/01", "2004/03/08", "01", "Yes"}));
    EXPECT_EQ(TClientMonitor::cardUserTotal(CardUserList::Inactive, 1), u"Total Inactive Card : 1");
}

TEST_P(MonitorTablesTest, DoorSecurityIsPostedAndAnnouncedAndPhotosAreRead)
{
    DataModuleMonitorTables tables(*module);
    // Vault was seeded with "N" and is row 1 in index order. After posting, it reads "Y", and one
    // notification names the door table.
    EXPECT_TRUE(tables.setDoorSecurity(QStringLiteral("Vault"), true));
    EXPECT_EQ(tables.doorList()[1].security, u"Y");
    EXPECT_EQ(notifier.names, QStringList{module->tableName(QStringLiteral("CDOORCS"))});
    // An unknown door name returns false.
    EXPECT_FALSE(tables.setDoorSecurity(QStringLiteral("Nowhere"), true));

    // The photo bytes contain a zero byte, so the length 9 is given explicitly. The read must
    // return all nine bytes.
    editUser(QStringLiteral("000456"), [](db::Table& u) { u.setFieldBytes(QStringLiteral("T_PHOTO"), QByteArray("BM\x00\x01photo", 9)); });
    EXPECT_EQ(tables.cardPhoto(QStringLiteral("000456")), QByteArray("BM\x00\x01photo", 9));
    // An unknown card gives nullopt, not an empty array.
    EXPECT_EQ(tables.cardPhoto(QStringLiteral("999999")), std::nullopt);
}

TEST_P(MonitorTablesTest, LocateCardHolderByEveryIndex)
{
    // Naming the first user-defined field "Locker" adds a fourth choice, "By Locker". Ann's misc1
    // value is found through that choice.
    PcSetting s = loadPcSetting(module->database());
    s.userDefine[0] = QStringLiteral("Locker");
    savePcSetting(module->database(), s);
    // Cy gets a last controller, door, date and time. The locator returns the time as date and
    // time joined by a space.
    editUser(QStringLiteral("000789"), [](db::Table& u) {
        u.setFieldText(QStringLiteral("T_CTRL"), QStringLiteral("Tower"));
        u.setFieldText(QStringLiteral("T_DOOR"), QStringLiteral("Vault"));
        u.setFieldText(QStringLiteral("T_LDATE"), QStringLiteral("20040309"));
        u.setFieldText(QStringLiteral("T_LTIME"), QStringLiteral("0812"));
    });
    TCardLocator locator(module->database());
    const auto choices = locator.choices();
    QStringList captions;
    for (const LocateChoice& c : choices)
        captions << c.caption;
    EXPECT_EQ(captions, (QStringList{"By Card Number", "By Name", "By Staff Code", "By Locker"}));

    // A card number typed with spaces in place of its leading zeros still finds 000123.
    const auto byCard = locator.find(choices[0], QStringLiteral("   123"));
    ASSERT_TRUE(byCard);
    EXPECT_EQ(byCard->name, u"Ann Lee");
    EXPECT_EQ(byCard->time, u"") << "never seen at a door";
    EXPECT_EQ(locator.find(choices[1], QStringLiteral("Bob Stone"))->cardNo, u"000456");
    const auto byStaff = locator.find(choices[2], QStringLiteral("S3"));
    ASSERT_TRUE(byStaff);
    EXPECT_EQ(byStaff->cardNo, u"000789");
    EXPECT_EQ(byStaff->controller, u"Tower");
    EXPECT_EQ(byStaff->door, u"Vault");
    EXPECT_EQ(byStaff->time, u"20040309 0812");
    EXPECT_EQ(locator.find(choices[3], QStringLiteral("O'Brien"))->cardNo, u"000123") << "a quote is a value, not SQL";
    // Name search needs the whole name, so "Bob" alone finds nothing.
    EXPECT_FALSE(locator.find(choices[1], QStringLiteral("Bob")));
    // Empty search text finds nothing on any choice.
    EXPECT_FALSE(locator.find(choices[0], QString()));
}

GV_ON_BOTH_ENGINES(MonitorTablesTest);

}  // namespace
}  // namespace gv::client
