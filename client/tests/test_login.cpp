// The client's log-in loop and log-out over a scripted server link.
#include "SessionFakes.h"

#include "client/ClientSettings.h"
#include "common/IniFile.h"

namespace gv::client {
namespace {

using test::SessionTest;

// The data source defaults to "GvcsClient", the connection list's seed row.
LoginEntry entry(const char* user, const char* password, const char* dataSource = "GvcsClient")
{
    return {QLatin1String(user), QLatin1String(password), QLatin1String(dataSource)};
}

TEST_F(SessionTest, TheFirstLogInConnectsOpensEveryTableAndLoadsTheUser)
{
    // The first answer's id is only blanks, which counts as blank. The second answer is valid.
    dialog.answers = {entry("  ", "x"), entry("Anna", "pw")};
    TLoginSequence login(*module, link, dialog, boxes);
    const LoginResult r = login.run();
    ASSERT_EQ(r.outcome, LoginOutcome::LoggedIn) << r.message.toStdString();

    // A blank id is refused and the dialog shows again with the text typed.
    ASSERT_EQ(dialog.requests.size(), 2u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, "Invalid User ID (Blank) !!");
    const LoginDialogRequest& firstAsk = dialog.requests[0];
    EXPECT_EQ(firstAsk.userId, "Tavrin");
    // Only the first log-in may choose a data source, offered from the connection list's names.
    EXPECT_EQ(firstAsk.dataSources, QStringList{"GvcsClient"});
    EXPECT_EQ(firstAsk.dataSource, "GvcsClient");
    EXPECT_TRUE(firstAsk.canChooseDataSource);
    EXPECT_EQ(dialog.requests[1].userId, "  ");

    // The link contacts the IP address of the chosen row and sends "user/password".
    EXPECT_EQ(link.addresses, QStringList{"127.0.0.1"});
    EXPECT_EQ(link.logOns, QStringList{"Anna/pw"});
    ASSERT_TRUE(module->isConnected());
    EXPECT_TRUE(module->table(ClientTable::Shift).isOpen());

    const TLoggedUser& u = login.user();
    EXPECT_TRUE(u.loggedIn);
    EXPECT_EQ(u.fullName, "Anna Operator");
    EXPECT_TRUE(u.canChangePin);
    EXPECT_EQ(u.menuGroup, "05");
    EXPECT_EQ(u.dataSource, "GvcsClient");
    // Anna's group has Menu4 set to "NNNNN", so every Download item is off, Pulse Door Open
    // included.
    EXPECT_EQ(u.rights[RightColumn::Menu4], "NNNNN");
    const auto items = enabledMenuItems(u.rights);
    EXPECT_FALSE(items.at("Download/Pulse Door Open"));
    EXPECT_FALSE(items.at("System/Software Setting"));
    EXPECT_TRUE(items.at("System/Device"));
    EXPECT_EQ(login.statusText(), "User : [Anna]");

    // The user, server address and data source are saved to the settings file on success.
    const ClientSettings saved = ClientSettings::read(folder.path());
    EXPECT_EQ(saved.userId, "Anna");
    EXPECT_EQ(saved.serverAddress, "127.0.0.1");
    EXPECT_EQ(saved.dataSourceName, "GvcsClient");
    EXPECT_EQ(TIniFile(ClientSettings::path(folder.path())).readString("Command", "Data", ""), "6189");
}

TEST_F(SessionTest, ARefusedFirstLogInShowsTheAnswerAndLeavesTheDatabaseAlone)
{
    const struct {
        const char* answer;
        LoginOutcome outcome;
        const char* shown;
    } cases[] = {
        {"Wrong Password!", LoginOutcome::WrongPassword, "Wrong Password!"},
        {"Already Logged On!", LoginOutcome::AlreadyLoggedOn, "Already Logged On!"},
        {"User Not Found!", LoginOutcome::UnknownUser, "User Not Found!"},
        {"Connection Error : 127.0.0.1 IP Address", LoginOutcome::Unreachable,
         "Connection Error : 127.0.0.1 IP Address"},
        {"", LoginOutcome::Unreachable, "Connection Error : 127.0.0.1 IP Address"},  // no answer at all
        {"Locked", LoginOutcome::Refused, "Locked"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Scripts the server's reply to the log-on. The empty answer means no reply at all.
        link.answerLogOn(QLatin1String(c.answer));
        dialog.answers = {entry("Anna", "pw")};
        TLoginSequence login(*module, link, dialog, boxes);
        const LoginResult r = login.run();
        // Each known answer text maps to its outcome. No reply counts as Unreachable with a
        // message built from the address, and any other text is Refused and shown as it is.
        EXPECT_EQ(r.outcome, c.outcome) << c.answer;
        EXPECT_EQ(r.message, QLatin1String(c.shown)) << c.answer;
        ASSERT_EQ(boxes.shown().size(), 1u) << c.answer;
        EXPECT_EQ(boxes.last().text, QLatin1String(c.shown));
        EXPECT_EQ(boxes.last().title, "Gardova Client");
        EXPECT_FALSE(module->isConnected()) << c.answer;
        EXPECT_FALSE(login.user().loggedIn);
        EXPECT_TRUE(login.statusText().isEmpty());
        // A refused first log-in never connects the database, so firstConnect stays set for the
        // next attempt.
        EXPECT_TRUE(module->firstConnect());
        // The attempt is written back all the same.
        EXPECT_EQ(ClientSettings::read(folder.path()).serverAddress, "127.0.0.1");
    }
}

TEST_F(SessionTest, CancelSendsNothing)
{
    TLoginSequence login(*module, link, dialog, boxes);
    // The dialog is given no answers here, and the run ends Cancelled with nothing sent and no box
    // shown.
    EXPECT_EQ(login.run().outcome, LoginOutcome::Cancelled);
    EXPECT_TRUE(link.logOns.isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(module->isConnected());
}

TEST_F(SessionTest, AnUnreachableDatabaseFailsTheFirstLogIn)
{
    // The "Remote" section points the database at a port with no listener.
    folder.write("DataSources.ini", "[Remote]\r\nDriver=PostgreSQL\r\nHost=127.0.0.1\r\nPort=1\r\nDatabase=x\r\n");
    ASSERT_TRUE(module->connectionList().add({"Remote", "far away", "127.0.0.9", "InterBase", {}}));
    dialog.answers = {entry("Anna", "pw", "Remote")};
    TLoginSequence login(*module, link, dialog, boxes);
    const LoginResult r = login.run();
    EXPECT_EQ(r.outcome, LoginOutcome::DatabaseFailed);
    EXPECT_EQ(link.addresses, QStringList{"127.0.0.9"});
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.last().text, "Unable to establish DB connection");
    EXPECT_FALSE(module->isConnected());
    EXPECT_FALSE(login.user().loggedIn);
}

// After a log-out: the data source stays, and a refused log-in keeps the
// tables of the run open for the next attempt.
TEST_F(SessionTest, ALaterLogInKeepsTheDataSourceAndTheOpenTables)
{
    ASSERT_TRUE(module->connectionList().add({"Other", "", "10.9.9.9", "InterBase", {}}));
    dialog.answers = {entry("Anna", "pw")};
    TLoginSequence login(*module, link, dialog, boxes);
    ASSERT_EQ(login.run().outcome, LoginOutcome::LoggedIn);
    // Resetting firstConnect and clearing the user reproduce the state after a log-out.
    module->clearFirstConnect();
    login.user().clear();

    link.answerLogOn("Wrong Password!");
    // Bo picks "Other", but once connected the data source is fixed. The request offers no choice,
    // shows GvcsClient and prefills the previous user, and the link is still sent to 127.0.0.1.
    dialog.answers = {entry("Bo", "nope", "Other")};
    EXPECT_EQ(login.run().outcome, LoginOutcome::WrongPassword);
    const LoginDialogRequest& again = dialog.requests.back();
    EXPECT_FALSE(again.canChooseDataSource);
    EXPECT_EQ(again.dataSource, "GvcsClient");
    EXPECT_EQ(again.userId, "Anna");
    EXPECT_EQ(link.addresses.last(), "127.0.0.1");  // the other row is not used
    ASSERT_TRUE(module->isConnected());
    // The refused attempt leaves every table from the first run open.
    for (const ClientTableInfo& info : clientTables())
        EXPECT_TRUE(module->table(info.id).isOpen()) << info.component;

    // Bo's group is missing: every right is refused.
    link.answerLogOn("Connected");
    dialog.answers = {entry("Bo", "bo")};
    ASSERT_EQ(login.run().outcome, LoginOutcome::LoggedIn);
    EXPECT_EQ(login.user().userId, "Bo");
    // Menu1 comes back as 20 'N', which is its full width.
    EXPECT_EQ(login.user().rights[RightColumn::Menu1], QString(20, u'N'));
    EXPECT_EQ(login.statusText(), "User : [Bo]");
}

// --- log-out and exit ------------------------------------------------------

class LogoutTest : public SessionTest {
protected:
    // Logs Anna in once, then clears boxes and the command log so each test sees only log-out
    // traffic.
    void SetUp() override
    {
        SessionTest::SetUp();
        dialog.answers = {entry("Anna", "pw")};
        login = std::make_unique<TLoginSequence>(*module, link, dialog, boxes);
        ASSERT_EQ(login->run().outcome, LoginOutcome::LoggedIn);
        boxes.clear();
        link.commands.clear();
    }

    TLogoutSequence logout()
    {
        // The pause callback adds up the requested milliseconds instead of sleeping, so the test
        // can check the wait.
        return TLogoutSequence(*module, link, password, boxes, test::kQuickPolicy, [this](int ms) { paused += ms; });
    }

    std::unique_ptr<TLoginSequence> login;
    test::ScriptedPassword password;
    int paused = 0;
};

// A pending alarm refuses before anything is sent. A cancelled or wrong password sends only "SWP".
// "pw   " is accepted, so trailing blanks are trimmed before the check.
TEST_F(LogoutTest, LogOutNeedsTheUsersPasswordAndTellsTheServer)
{
    const struct {
        const char* name;
        bool alarm;
        std::optional<QString> typed;
        bool sloAnswered;
        LogoutOutcome outcome;
        const char* box;       // "" for none
        const char* commands;  // what reached the server
    } cases[] = {
        {"alarm pending", true, QStringLiteral("pw"), true, LogoutOutcome::AlarmPending,
         "Please acknowledge the alarm first !!", ""},
        {"password cancelled", false, std::nullopt, true, LogoutOutcome::NotConfirmed, "", "SWP"},
        {"wrong password", false, QStringLiteral("wrong"), true, LogoutOutcome::NotConfirmed, "Wrong Password", "SWP"},
        {"the server does not answer", false, QStringLiteral("pw"), false, LogoutOutcome::Failed,
         "System LogOut Error !!!", "SLO(wait)"},
        {"trailing blanks do not count", false, QStringLiteral("pw   "), true, LogoutOutcome::LoggedOut, "",
         "SLO(wait)"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        link.commands.clear();
        paused = 0;
        password.answer = c.typed;
        // When the log-out is answered, the reply is {true, "Connected", true}. A
        // default-constructed reply stands for no answer, which gives Failed.
        link.commandReply = c.sloAnswered ? link::CommandReply{true, "Connected", true} : link::CommandReply{};
        TLoggedUser user = login->user();
        const LogoutOutcome out = logout().logOut(c.alarm, user);
        EXPECT_EQ(out, c.outcome) << c.name;
        EXPECT_EQ(link.commands.join(u','), QLatin1String(c.commands)) << c.name;
        if (*c.box)
            EXPECT_TRUE(!boxes.shown().empty() && boxes.last().text == QLatin1String(c.box)) << c.name;
        else
            EXPECT_TRUE(boxes.shown().empty()) << c.name;
        // The user is logged out for both LoggedOut and Failed. firstConnect is reset, and the
        // 1000 ms pause taken, only on a clean LoggedOut.
        const bool loggedOut = c.outcome == LogoutOutcome::LoggedOut || c.outcome == LogoutOutcome::Failed;
        EXPECT_EQ(user.loggedIn, !loggedOut) << c.name;
        EXPECT_EQ(module->firstConnect(), c.outcome != LogoutOutcome::LoggedOut) << c.name;
        EXPECT_EQ(paused, c.outcome == LogoutOutcome::LoggedOut ? 1000 : 0) << c.name;
        if (c.outcome == LogoutOutcome::LoggedOut) {
            // The next log-in keeps the connection and asks for no data source.
            dialog.answers = {entry("Anna", "pw")};
            // After a clean log-out the next log-in reuses the connection and offers no
            // data-source choice.
            ASSERT_EQ(login->run().outcome, LoginOutcome::LoggedIn);
            EXPECT_FALSE(dialog.requests.back().canChooseDataSource);
        }
    }
}

TEST_F(LogoutTest, ThePasswordCheckFailsClosed)
{
    password.answer = QStringLiteral("pw");
    TLoggedUser user = login->user();
    // With SysUser closed, the check cannot find the user and refuses with the same box as a wrong
    // password.
    module->closeTable(ClientTable::SysUser);
    EXPECT_FALSE(logout().confirmPassword(user.userId));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.last().text, "Wrong Password");
    module->openTable(ClientTable::SysUser);
    EXPECT_TRUE(logout().confirmPassword(user.userId));
    EXPECT_FALSE(logout().confirmPassword(QStringLiteral("Nobody")));
    module->disconnect();
    EXPECT_FALSE(logout().confirmPassword(user.userId));
    // The password is asked all four times, even when the check cannot succeed.
    EXPECT_EQ(password.asked, 4);
}

TEST_F(LogoutTest, ExitAsksThenNeedsThePassword)
{
    const struct {
        const char* name;
        bool quit;
        bool alarm;
        const char* typed;
        ExitOutcome outcome;
    } cases[] = {
        {"not confirmed", false, false, "pw", ExitOutcome::Stay},
        {"alarm pending", true, true, "pw", ExitOutcome::Stay},
        {"wrong password", true, false, "bad", ExitOutcome::Stay},
        {"confirmed", true, false, "pw", ExitOutcome::Close},
    };
    for (const auto& c : cases) {
        boxes.clear();
        link.commands.clear();
        // Scripts the "Quit Gardova now?" confirmation. Refusing it, a pending alarm or a wrong
        // password each keep the program running.
        boxes.answerNext(c.quit);
        password.answer = QLatin1String(c.typed);
        EXPECT_EQ(logout().exit(c.alarm, login->user()), c.outcome) << c.name;
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().front().title, "Close");
        EXPECT_EQ(boxes.shown().front().text, "Quit Gardova now?");
        const bool closed = c.outcome == ExitOutcome::Close;
        // Only a confirmed exit sends "SLO" and closes the tables, which the User table stands for
        // here.
        EXPECT_EQ(link.commands, closed ? QStringList{"SLO"} : QStringList{}) << c.name;
        EXPECT_EQ(module->table(ClientTable::User).isOpen(), !closed) << c.name;
    }
}

}  // namespace
}  // namespace gv::client
