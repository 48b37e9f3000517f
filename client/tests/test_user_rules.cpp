// System users, menu-right groups, password and pin changes on both engines.
#include "ClientFixture.h"

#include "client/PasswordChange.h"
#include "client/PinChange.h"
#include "client/SystemUsers.h"
#include "common/db/Passwords.h"

namespace gv::client {
namespace {

// Uses the least iteration count the policy allows, so hashing stays cheap across the many
// password checks.
constexpr db::PasswordPolicy kQuick{false, db::PasswordPolicy::kMinIterations};

class UserRulesTest : public test::GardovaDBTest {
protected:
    void SetUp() override
    {
        test::GardovaDBTest::SetUp();
        if (IsSkipped())
            return;
        // All tables are opened once so the rule objects and the helpers below read them through
        // module->table.
        module->openAllTables();
    }

    // "id:name:group:remote:chgpin" of every system user.
    QStringList sysUsers()
    {
        QStringList out;
        db::Table& t = module->table(ClientTable::SysUser);
        // Rows come in the table's own order; the expected lists below are in id order.
        for (t.first(); !t.eof(); t.next())
            out << QStringList{t.fieldText("T_USERID"), t.fieldText("T_USERN"), t.fieldText("T_MENU"),
                               t.fieldText("T_REMOTE"), t.fieldText("T_CHGPIN")}
                       .join(u':');
        return out;
    }
    // An empty string when no box was shown, so a case that expects no box compares against "".
    QString lastBox() const { return boxes.shown().empty() ? QString() : boxes.last().text; }
};

TEST_P(UserRulesTest, SystemUsersKeepTheBuiltInUserAndStartWithTheIdAsPassword)
{
    // Each change reports through boxes and returns whether it was made; each case clears boxes
    // first so that lastBox shows only its own message.
    TSystemUsers users(*module, boxes, kQuick);
    // The input fields are id, name, menu group, remote flag and pin-change flag, as the expected
    // rows show: group 3 is stored as "03" and the flags as Y or N. The message for an existing id
    // shows the id padded inside its brackets.
    const struct {
        const char* name;
        SystemUserInput input;
        bool added;
        const char* box;
    } adds[] = {
        {"blank id", {"  ", "Nobody", 0, true, false}, false, "Can not leave blank in the User ID field!"},
        {"existing id", {"Tavrin", "Again", 0, true, false}, false, "[Tavrin ] already exist in the list!"},
        {"new user", {"Cara", "Cara Clerk", 3, true, false}, true, "Password is set to same as User ID!"},
        {"no server access, may change pins", {"Dev", "Dev Ops", 12, false, true}, true,
         "Password is set to same as User ID!"},
    };
    for (const auto& c : adds) {
        boxes.clear();
        EXPECT_EQ(users.add(c.input), c.added) << c.name;
        EXPECT_EQ(lastBox(), QLatin1String(c.box)) << c.name;
    }
    EXPECT_EQ(sysUsers(), (QStringList{"Cara:Cara Clerk:03:Y:N", "Dev:Dev Ops:12:N:Y",
                                       "Tavrin:Tavrin System User:00:Y:N"}));
    // A new user logs in with the user id as password.
    EXPECT_TRUE(db::verifyOperatorPassword(db(), "Cara", "Cara", kQuick));
    // The check is case-sensitive: "cara" fails.
    EXPECT_FALSE(db::verifyOperatorPassword(db(), "Cara", "cara", kQuick));
    // Only the two adds that succeeded send a change notice for the user table.
    EXPECT_EQ(notifier.names, (QStringList{module->tableName("CSUSERCS"), module->tableName("CSUSERCS")}));

    // Modify rewrites everything but the id.
    boxes.clear();
    EXPECT_TRUE(users.modify({"Cara", "Cara Chief", 1, false, true}));
    // An unknown id is refused.
    EXPECT_FALSE(users.modify({"Nobody", "x", 1, false, true}));
    EXPECT_EQ(sysUsers().first(), "Cara:Cara Chief:01:N:Y");
    EXPECT_TRUE(db::verifyOperatorPassword(db(), "Cara", "Cara", kQuick));  // the password stays

    // Delete: never the built-in user; the others after a yes.
    const struct {
        const char* id;
        std::optional<bool> answer;  // to the question, when one is asked
        bool deleted;
        const char* box;
    } deletes[] = {
        {"Tavrin", std::nullopt, false, "Can not delete Tavrin user!"},
        {"Cara", false, false, "Confirm delete this System User record?"},
        {"Cara", true, true, "Confirm delete this System User record?"},
    };
    // The built-in user is refused before any question is asked. Cara is kept after a no and
    // deleted after a yes, and both answers follow the same question.
    for (const auto& c : deletes) {
        boxes.clear();
        // Queues the reply that the next question will get.
        if (c.answer)
            boxes.answerNext(*c.answer);
        EXPECT_EQ(users.remove(QLatin1String(c.id)), c.deleted) << c.id;
        EXPECT_EQ(lastBox(), QLatin1String(c.box)) << c.id;
    }
    EXPECT_EQ(sysUsers(), (QStringList{"Dev:Dev Ops:12:N:Y", "Tavrin:Tavrin System User:00:Y:N"}));

    // With the table empty, modify and remove both fail with the same message.
    module->table(ClientTable::SysUser).emptyTable();
    for (bool modify : {true, false}) {
        boxes.clear();
        EXPECT_FALSE(modify ? users.modify({"Dev", "x", 0, true, true}) : users.remove("Dev"));
        EXPECT_EQ(lastBox(), "No record found in the System User List!");
    }
}

TEST_P(UserRulesTest, MenuGroupZeroIsFixedAndSavedStringsArePadded)
{
    TMenuGroups groups(*module, boxes);
    // Group 4 sets only three right columns; the saved strings show how the rest are filled.
    MenuGroupInput g{4, "Clerks", MenuRightStrings{}};
    g.rights[RightColumn::Menu4] = "NNNNN";
    g.rights[RightColumn::SubMenu2] = "YYN";
    g.rights[RightColumn::ServerMenu] = "Y";

    // Group 0 already exists, so adding it again fails, and modifying or deleting it is refused
    // with its own message. A plain add shows no box.
    const struct {
        const char* name;
        std::function<bool()> action;
        bool done;
        const char* box;
    } cases[] = {
        {"add an existing number", [&] { return groups.add({0, "Again", MenuRightStrings::all()}); }, false,
         "0 already exist in the list!"},
        {"add", [&] { return groups.add(g); }, true, ""},
        {"modify the default", [&] { return groups.modify({0, "Changed", MenuRightStrings::none()}); }, false,
         "The default setting is not allowed to be change !"},
        {"delete the default", [&] { return groups.remove(0); }, false,
         "The default setting is not allowed to be deleted !"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_EQ(c.action(), c.done) << c.name;
        EXPECT_EQ(lastBox(), QLatin1String(c.box)) << c.name;
    }
    const auto saved = groups.rightsOf(4);
    ASSERT_TRUE(saved);
    // Saved strings are padded with N: Menu and ServerMenu columns to 20 characters and SubMenu2
    // to 50, so "YYN" becomes "YYN" plus 47 N. A column that was never set becomes 20 N.
    EXPECT_EQ((*saved)[RightColumn::Menu4], "NNNNN" + QString(15, u'N'));
    EXPECT_EQ((*saved)[RightColumn::Menu1], QString(20, u'N'));
    EXPECT_EQ((*saved)[RightColumn::SubMenu2], "YYN" + QString(47, u'N'));
    EXPECT_EQ((*saved)[RightColumn::ServerMenu], "Y" + QString(19, u'N'));
    EXPECT_EQ(groups.rightsOf(0)->columns, MenuRightStrings::all().columns);  // untouched

    g.description = "Senior clerks";
    g.rights[RightColumn::Menu4] = "YYYYY";
    EXPECT_TRUE(groups.modify(g));
    EXPECT_EQ((*groups.rightsOf(4))[RightColumn::Menu4], "YYYYY" + QString(15, u'N'));
    // The delete asks first, and the queued yes lets it go through.
    boxes.answerNext(true);
    EXPECT_TRUE(groups.remove(4));
    EXPECT_EQ(lastBox(), "Confirm delete this record?");
    EXPECT_FALSE(groups.rightsOf(4));
    const QString menus = module->tableName("CMENUCS");
    // Add, modify and remove each send one notice for the menu table; the refused actions on the
    // default group send none.
    EXPECT_EQ(notifier.names, (QStringList{menus, menus, menus}));
}

TEST_P(UserRulesTest, ANewPasswordMustBeTypedTheSameTwice)
{
    // The change is a three-step entry (current, new, verify); enter returns Field::Clear every
    // time, so the field is wiped after each entry.
    TPasswordChange change(*module, "Tavrin", boxes, kQuick);
    // Traced: "ridara" fails on case, while "Ridara  " passes, so trailing blanks do not count. A
    // verify that does not match goes back to New, not to Current. Only a matching verify reaches
    // Done, and the caption stays on the verify text.
    const struct {
        const char* typed;
        TPasswordChange::Step after;
        const char* caption;
        const char* box;
    } steps[] = {
        {"ridara", TPasswordChange::Step::Current, "Current Password", "Invalid Password !!!"},
        {"Ridara  ", TPasswordChange::Step::New, "New Password", ""},
        {"s3cret", TPasswordChange::Step::Verify, "Verfiy Password", ""},
        {"s3cre7", TPasswordChange::Step::New, "New Password", "Password Verification Fail !"},
        {"s3cret", TPasswordChange::Step::Verify, "Verfiy Password", ""},
        {"s3cret", TPasswordChange::Step::Done, "Verfiy Password",
         "Password Changed!\r\nFor now on, Please use the newly assigned password"},
    };
    EXPECT_EQ(change.caption(), "Current Password");
    for (const auto& s : steps) {
        boxes.clear();
        EXPECT_EQ(change.enter(QLatin1String(s.typed)), TPasswordChange::Field::Clear) << s.typed;
        EXPECT_EQ(change.step(), s.after) << s.typed;
        EXPECT_EQ(change.caption(), QLatin1String(s.caption)) << s.typed;
        EXPECT_EQ(lastBox(), QLatin1String(s.box)) << s.typed;
        // Until Done the old password is still in force, so nothing is written before the last
        // step.
        if (s.after != TPasswordChange::Step::Done)
            EXPECT_TRUE(db::verifyOperatorPassword(db(), "Tavrin", "Ridara", kQuick)) << "old password in force";
    }
    EXPECT_TRUE(db::verifyOperatorPassword(db(), "Tavrin", "s3cret", kQuick));
    EXPECT_FALSE(db::verifyOperatorPassword(db(), "Tavrin", "Ridara", kQuick));
    // Only the final step writes, giving a single notice for the user table.
    EXPECT_EQ(notifier.names, QStringList{module->tableName("CSUSERCS")});
}

TEST(PinChange, StoredPinsAndControllerLines)
{
    const struct {
        const char* typed;
        const char* stored;
    } pins[] = {{"1 3 ", "1030"}, {"12", "1200"}, {"", "0000"}, {"    ", "0000"}, {"98765", "9876"}, {"4321", "4321"}};
    for (const auto& p : pins)
        EXPECT_EQ(TPinChange::storedPin(QLatin1String(p.typed)), QLatin1String(p.stored)) << p.typed;
    // The line is the name padded with blanks or cut to 12 characters, then a two-digit bus, a
    // two-digit address, the six-character card and the pin. So "  1234" comes out as "001234",
    // and "AVeryLongControllerTag" is cut to "AVeryLongCon".
    EXPECT_EQ(TPinChange::controllerLine("Gate", 0, 5, "  1234", "0012"), "Gate        0005001234" "0012");
    EXPECT_EQ(TPinChange::controllerLine("AVeryLongControllerTag", 1, 15, "100001", "9999"),
              "AVeryLongCon0115100001" "9999");
}

TEST_P(UserRulesTest, APinIsStoredWithZerosAndSentToEveryControllerOfAKnownLevel)
{
    TPinChange pins(*module, boxes);
    // With no card users nothing can start, and a box says why.
    EXPECT_FALSE(pins.canStart());
    EXPECT_EQ(lastBox(), "No Card User Defined!");

    // Card 100002 gets level 42, which has no level setting; the end of this test relies on that.
    addRow(ClientTable::User, {{"T_CARDNO", "100001"}, {"T_ACCESS", "01"}});
    addRow(ClientTable::User, {{"T_CARDNO", "100002"}, {"T_ACCESS", "42"}});
    addRow(ClientTable::Controller, {{"T_NAME", "Lobby"}, {"T_BUSNO", "1"}, {"T_ADDR", "3"}});
    addRow(ClientTable::Controller, {{"T_NAME", "Dock"}, {"T_BUSNO", "0"}, {"T_ADDR", "12"}});
    module->openTable(ClientTable::Controller);
    EXPECT_TRUE(pins.canStart());
    notifier.names.clear();
    // The save writes a line naming the logged-in user and the card to a file in the program
    // folder, which is checked below.
    module->setLoggedInUserId("Tavrin");

    // "7 1" is stored as "7010"; an unknown card returns false.
    EXPECT_TRUE(pins.savePin("100001", "7 1"));
    EXPECT_FALSE(pins.savePin("999999", "1111"));
    db::Table& users = module->table(ClientTable::User);
    ASSERT_TRUE(users.findKey({"100001"}));
    EXPECT_EQ(users.fieldText("T_PIN"), "7010");
    EXPECT_EQ(notifier.names, QStringList{module->tableName("CUSERCS")});
    EXPECT_TRUE(programFolder.read("UQ6OE._XP").contains("[User:[Tavrin][E]{100001}]"));

    boxes.clear();
    // One line for each controller of the card's level, with the pin as stored; no box is shown
    // when every lookup succeeds.
    EXPECT_EQ(pins.sendLines("100001"),
              (QStringList{"Dock        0012100001" "7010", "Lobby       0103100001" "7010"}));
    EXPECT_TRUE(boxes.shown().empty());
    // The level of card 100002 is not found, so no line is built, and two boxes follow: the
    // missing level and then no active controller.
    EXPECT_TRUE(pins.sendLines("100002").isEmpty());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "[100002] - Access Level Setting Not Found!!");
    EXPECT_EQ(boxes.shown()[1].text, "No active controller!");
}

INSTANTIATE_TEST_SUITE_P(Engines, UserRulesTest, ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL),
                         db::test::engineName);

}  // namespace
}  // namespace gv::client
