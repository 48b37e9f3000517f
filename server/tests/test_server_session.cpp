/*
 * Exercises TServerSession against a test database: log-in outcomes with their message boxes and
 * logged codes, the replacement of plain passwords by hashes, menu rights from the operator's
 * group, the SQL script gate, the log-out, exit and close rules, and wall-clock jumps. Each test
 * gets a fresh session from makeSession, which wires the database connector and a fast password
 * policy. Password prompts are lambdas whose nullopt models a cancelled dialog. Separate tests
 * check the warning about a data-source file that others can read, and the one-character-per-item
 * parsing in TMenuRights.
 */
#include "ServerDbFixture.h"
#include "ServerFakes.h"

#include "common/IniFile.h"
#include "common/db/Passwords.h"
#include "server/session/ServerSession.h"
#include "server/settings/ServerSettings.h"
#include "testsupport/FakeClock.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScopedCodePage.h"
#include "testsupport/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace gv::server {
namespace {

using gv::test::RecordingMessageBoxes;

class SessionTest : public test::ServerDbTest {
protected:
    void SetUp() override
    {
        test::ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        // Guard's group "00" gives no server access. Clerk's stored password has trailing spaces,
        // and its group "7" yields the rights of the "07" menu row in the tests below.
        insertRow("CSUSERCS", {{"T_USERID", "Guard"}, {"T_PASS", "guard"}, {"T_REMOTE", "N"}, {"T_MENU", "00"}});
        insertRow("CSUSERCS", {{"T_USERID", "Clerk"}, {"T_PASS", "pw  "}, {"T_REMOTE", "Y"}, {"T_MENU", "7"}});
        insertRow("CMENUCS", {{"T_NAME", "07"}, {"T_SERVERMENU", "YNYN"}});
        settings = std::make_unique<TServerSettings>(folder());
        session = makeSession();
    }

    // Each call gives a new, logged-out session that shares the fixture's boxes, log, settings and
    // clock, with a connector that opens the fixture's database for any connection.
    std::unique_ptr<TServerSession> makeSession()
    {
        auto s = std::make_unique<TServerSession>(folder(), boxes, log, *settings, clock);
        s->setConnector([src = source()](const db::Connection&) { return std::make_unique<db::Database>(src); });
        s->setPasswordPolicy({false, db::PasswordPolicy::kMinIterations});  // fast hashes
        return s;
    }

    void loginTavrin() { ASSERT_EQ(session->login("GvcsServer", "Tavrin", "Ridara"), LoginOutcome::LoggedIn); }

    // A prompt that returns the given password on every call; nullopt models the operator
    // cancelling.
    static PasswordPrompt answer(std::optional<QString> password)
    {
        return [password] { return password; };
    }

    RecordingMessageBoxes boxes;
    test::FakeLog log;
    gv::test::FakeClock clock;
    std::unique_ptr<TServerSettings> settings;
    std::unique_ptr<TServerSession> session;
    test::FakePolling polling;
    test::FakeDrain store;
};

struct LoginCase {
    const char* user;
    const char* password;
    LoginOutcome outcome;
    const char* message;  // error box, "" for none
    const char* codes;    // transactions added, comma-separated
};

// A successful log-in logs "SG", a wrong password "S5" and an unknown user "S6", each with the
// typed user id in the card field; refused and blank ids log nothing. User ids are case-sensitive,
// and Clerk gets in with "pw" despite the stored trailing spaces.
TEST_P(SessionTest, LoginOutcomes)
{
    // clang-format off
    const LoginCase cases[] = {
        {"Tavrin", "Ridara", LoginOutcome::LoggedIn,      "",                              "SG"},
        {"Clerk",  "pw",     LoginOutcome::LoggedIn,      "",                              "SG"},
        {"Tavrin", "ridara", LoginOutcome::WrongPassword,  "Incorrect password !!",         "S5"},
        {"Tavrin", "",       LoginOutcome::WrongPassword,  "Incorrect password !!",         "S5"},
        {"Nobody", "x",      LoginOutcome::UnknownUser,    "Can not find User ID !!",       "S6"},
        {"tavrin", "Ridara", LoginOutcome::UnknownUser,    "Can not find User ID !!",       "S6"},
        {"Guard",  "guard",  LoginOutcome::NoServerAccess, "Unauthorized Server Access !!", ""},
        {"   ",    "x",      LoginOutcome::BlankUserId,    "Invalid User ID (Blank) !!",    ""},
        {"张伟",   "x",      LoginOutcome::BlankUserId,
         "The characters \"张伟\" cannot be stored in code page Windows-1252.",        ""},
    };
    // clang-format on
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.user + std::string("/") + c.password);
        boxes.clear();
        log.added.clear();
        // A new session per case keeps one case's log-in from affecting the next.
        session = makeSession();
        EXPECT_EQ(session->login("GvcsServer", c.user, c.password), c.outcome);
        if (*c.message) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().text, c.message);
            EXPECT_EQ(boxes.last().title, "Gardova Server");
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        EXPECT_EQ(log.codes().join(','), c.codes);
        if (!log.added.empty())
            EXPECT_EQ(log.added[0].card, QString(c.user));
        EXPECT_EQ(session->loggedIn(), c.outcome == LoginOutcome::LoggedIn);
    }
    // The last good log-in (Clerk) is remembered for the next start.
    EXPECT_EQ(TIniFile(settings->serverIniPath()).readString("UserId", "Data", ""), "Clerk");
}

TEST_P(SessionTest, UserIdInTheInstallationsCodePageIsLookedUp)
{
    const gv::test::ScopedCodePage cp(u"GBK");
    // Under GBK the same name can be encoded, so the lookup runs and fails as an unknown user
    // instead of being rejected as blank.
    EXPECT_EQ(session->login("GvcsServer", QString::fromUtf8("张伟"), "x"), LoginOutcome::UnknownUser);
    EXPECT_EQ(boxes.last().text, "Can not find User ID !!");
    EXPECT_EQ(log.codes().join(','), "S6");
}

TEST_P(SessionTest, LogInLeavesOnlyPasswordHashesAndChecksAgainstThem)
{
    // Lists each operator as id=plain text/hash scheme, where the scheme is the text before the
    // first '$' of T_PASSHASH, sorted for a stable comparison.
    const auto plainAndHash = [this] {
        QStringList out;
        db::Table t(db(), QStringLiteral("CSUSERCS"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out << t.fieldText("T_USERID").trimmed() + u'=' + t.fieldText("T_PASS").trimmed() + u'/' +
                       t.fieldText("T_PASSHASH").section(u'$', 0, 0);
        out.sort();
        return out;
    };
    ASSERT_EQ(session->login("GvcsServer", "Clerk", "pw"), LoginOutcome::LoggedIn);
    // Every operator's plain text is gone at the first log-in, not only the one who logged in.
    EXPECT_EQ(plainAndHash(), (QStringList{"Clerk=/pbkdf2-sha256", "Guard=/pbkdf2-sha256", "Tavrin=/pbkdf2-sha256"}));

    // confirmPassword checks against the logged-in operator's stored password: "pw  " passes and
    // "PW" fails.
    EXPECT_TRUE(session->confirmPassword("pw  "));
    EXPECT_FALSE(session->confirmPassword("PW"));
    session = makeSession();
    EXPECT_EQ(session->login("GvcsServer", "Tavrin", "ridara"), LoginOutcome::WrongPassword);
    loginTavrin();

    // The compatibility setting keeps the plain column for older programs.
    session = makeSession();
    // A true first policy field keeps the plain column beside the hash, so after this log-in
    // Clerk's row shows "new" next to the hash scheme.
    ASSERT_TRUE(db::setOperatorPassword(db(), "Clerk", "new", {true, db::PasswordPolicy::kMinIterations}));
    session->setPasswordPolicy({true, db::PasswordPolicy::kMinIterations});
    ASSERT_EQ(session->login("GvcsServer", "Clerk", "new"), LoginOutcome::LoggedIn);
    EXPECT_TRUE(plainAndHash().contains("Clerk=new/pbkdf2-sha256"));
}

TEST_P(SessionTest, UnknownDataSourceCannotConnect)
{
    EXPECT_EQ(session->login("NoSuchServer", "Tavrin", "Ridara"), LoginOutcome::ConnectFailed);
    EXPECT_EQ(boxes.last().text, "Unable to establish DB connection");
    EXPECT_TRUE(log.added.empty());
}

TEST_P(SessionTest, MenuRightsComeFromTheOperatorsGroup)
{
    // Tavrin's group allows every menu item.
    loginTavrin();
    for (int i = 0; i < ServerMenuItemCount; ++i)
        EXPECT_TRUE(session->rights().allows(ServerMenuItem(i))) << i;
    EXPECT_EQ(session->userPanelText(), "User : [Tavrin]");

    session = makeSession();
    ASSERT_EQ(session->login("GvcsServer", "Clerk", "pw"), LoginOutcome::LoggedIn);
    // Clerk's "YNYN" gives one character per item in ServerMenuItem order; the tool button follows
    // the first item here and in the MenuRights test.
    const TMenuRights& r = session->rights();
    EXPECT_TRUE(r.allows(ServerMenuItem::BackupAndRestore));
    EXPECT_TRUE(r.toolButton());
    EXPECT_FALSE(r.allows(ServerMenuItem::HouseKeeping));
    EXPECT_TRUE(r.allows(ServerMenuItem::ViewTransactionLog));
    EXPECT_FALSE(r.allows(ServerMenuItem::DailyTimeAttendance));
    EXPECT_FALSE(r.allows(ServerMenuItem::RestrictConnection));  // missing character
    EXPECT_FALSE(r.allows(ServerMenuItem::SqlScript));
}

TEST_P(SessionTest, SqlScriptNeedsTheSettingTheRightAndThePassword)
{
    // Off by default, even for an operator whose group grants every character.
    loginTavrin();
    ASSERT_TRUE(session->rights().allows(ServerMenuItem::SqlScript));
    EXPECT_FALSE(session->sqlScriptAllowed());
    int asked = 0;
    // Wraps a fixed answer and counts how often the session asks, to show when the prompt is
    // skipped.
    const auto counting = [&](std::optional<QString> pw) -> PasswordPrompt {
        return [&asked, pw] {
            ++asked;
            return pw;
        };
    };
    EXPECT_FALSE(session->openSqlScript(counting("Ridara")));
    // With the setting off, the prompt is never shown.
    EXPECT_EQ(asked, 0);

    const struct {
        const char* user;
        const char* password;
        bool allowed;
    } rows[] = {{"Tavrin", "Ridara", true}, {"Clerk", "pw", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.user);
        session = makeSession();
        session->setSqlScriptEnabled(true);
        EXPECT_FALSE(session->sqlScriptAllowed());  // nobody logged in
        ASSERT_EQ(session->login("GvcsServer", row.user, row.password), LoginOutcome::LoggedIn);
        EXPECT_EQ(session->sqlScriptAllowed(), row.allowed);
        asked = 0;
        // For the allowed operator, the cancel and the wrong password both fail before the right
        // one succeeds, three prompts in all; the refused operator is never prompted.
        EXPECT_FALSE(session->openSqlScript(counting(std::nullopt)));
        EXPECT_FALSE(session->openSqlScript(counting(QStringLiteral("wrong"))));
        EXPECT_EQ(session->openSqlScript(counting(QString::fromLatin1(row.password))), row.allowed);
        EXPECT_EQ(asked, row.allowed ? 3 : 0);
        // The successful attempt shows no box after the wrong one, so the last box is still the
        // wrong-password message.
        if (row.allowed)
            EXPECT_EQ(boxes.last().text, "Wrong Password");
    }
}

TEST_P(SessionTest, LogoutNeedsAcknowledgedAlarmAndPassword)
{
    loginTavrin();
    log.added.clear();
    // An unacknowledged alarm blocks log-out before the password is checked. The session stays
    // logged in and nothing is logged until the right password is given.
    EXPECT_EQ(session->logout(true, answer("Ridara")), LogoutOutcome::AlarmPending);
    EXPECT_EQ(boxes.last().text, "Please acknowledge the alarm first !!");
    EXPECT_EQ(session->logout(false, answer(std::nullopt)), LogoutOutcome::Cancelled);
    EXPECT_EQ(session->logout(false, answer("RIDARA")), LogoutOutcome::WrongPassword);
    EXPECT_EQ(boxes.last().text, "Wrong Password");
    EXPECT_TRUE(log.added.empty());
    EXPECT_TRUE(session->loggedIn());

    // Trailing spaces in the typed password are accepted. Log-out logs "SH" with the user id and
    // empties the user panel.
    EXPECT_EQ(session->logout(false, answer("Ridara  ")), LogoutOutcome::LoggedOut);
    EXPECT_EQ(log.codes(), QStringList{"SH"});
    EXPECT_EQ(log.added[0].card, "Tavrin");
    EXPECT_FALSE(session->loggedIn());
    EXPECT_EQ(session->userPanelText(), "User : []");
    // Logging in again reconnects.
    loginTavrin();
}

TEST_P(SessionTest, ExitRules)
{
    loginTavrin();
    log.added.clear();

    // The first argument says whether an alarm is pending. The confirmation box answers no by
    // default, so the menu exit stops there.
    EXPECT_EQ(session->exitFromMenu(false, answer("Ridara"), polling, store), ExitOutcome::NotConfirmed);
    EXPECT_EQ(boxes.last().text, "Shut Down Gardova Server now?");

    boxes.answerNext(true);
    EXPECT_EQ(session->exitFromMenu(true, answer("Ridara"), polling, store), ExitOutcome::AlarmPending);
    EXPECT_EQ(boxes.last().text, "Please acknowledge the alarm first !!");

    // closeRequested skips the shut-down question. A wrong password logs "S5" stamped with the
    // clock's time and leaves polling enabled and the store undrained.
    clock.set(QDateTime(QDate(2004, 3, 9), QTime(17, 45, 30)));
    EXPECT_EQ(session->closeRequested(false, answer("bad"), polling, store), ExitOutcome::WrongPassword);
    ASSERT_EQ(log.codes(), QStringList{"S5"});
    EXPECT_EQ(log.added[0].card, "Tavrin");
    EXPECT_EQ(log.added[0].date, "2004/03/09");
    EXPECT_EQ(log.added[0].time, "17:45:30");
    EXPECT_TRUE(polling.enabled);
    EXPECT_EQ(store.drains, 0);

    EXPECT_EQ(session->closeRequested(false, answer(std::nullopt), polling, store), ExitOutcome::Cancelled);
    EXPECT_FALSE(session->exitRecorded());
    // A confirmed close stops polling, logs "SH", drains the store once and marks the exit as
    // recorded.
    EXPECT_EQ(session->closeRequested(false, answer("Ridara"), polling, store), ExitOutcome::Close);
    EXPECT_FALSE(polling.enabled);
    EXPECT_FALSE(polling.started);
    EXPECT_EQ(log.codes(), (QStringList{"S5", "SH"}));
    EXPECT_EQ(store.drains, 1);
    EXPECT_TRUE(session->exitRecorded());
    // A second confirmed close (menu exit, then the window's close) records no second "SH".
    boxes.answerNext(true);
    EXPECT_EQ(session->exitFromMenu(false, answer("Ridara"), polling, store), ExitOutcome::Close);
    EXPECT_EQ(log.codes(), (QStringList{"S5", "SH"}));

    test::FakeClients clients;
    test::FakeTones tones;
    // shutdown calls disconnectAll on the clients once and turns the speaker off once.
    TServerSession::shutdown(clients, tones);
    EXPECT_EQ(clients.disconnectAllCalls, 1);
    EXPECT_EQ(tones.speakerOffs, 1);
}

TEST_P(SessionTest, ClockJumpAddsSx)
{
    loginTavrin();
    log.added.clear();
    // A one-second advance with no wall-clock change is not a jump. Moving the wall clock back an
    // hour is reported once and logs "Sx" with the user id, and the next check is quiet again.
    clock.advanceMs(1000);
    EXPECT_FALSE(session->checkClockChange());
    clock.set(clock.now().addSecs(-3600));  // the wall clock goes back an hour
    clock.advanceMs(1000);
    EXPECT_TRUE(session->checkClockChange());
    clock.advanceMs(1000);
    EXPECT_FALSE(session->checkClockChange());
    ASSERT_EQ(log.codes(), QStringList{"Sx"});
    EXPECT_EQ(log.added[0].card, "Tavrin");
}

GV_ON_BOTH_ENGINES(SessionTest);

// The data source registry holds database passwords: others must not read it.
TEST(SessionWarnings, RegistryReadableByOthersIsReportedOncePerSession)
{
    gv::test::TempDir dir;
    const QString registry = dir.write("DataSources.ini", "[GvcsServer]\r\nDriver=SQLite\r\n");
    RecordingMessageBoxes boxes;
    test::FakeLog log;
    gv::test::FakeClock clock;
    TServerSettings settings(dir.path());
    // Group-readable (0640) is warned about just like world-readable (0644); only 0600 stays
    // silent. Two log-ins per session still give at most one warning.
    for (const auto& [mode, warned] : {std::pair{0644, 1}, std::pair{0640, 1}, std::pair{0600, 0}}) {
        SCOPED_TRACE(mode);
        // Converts the octal mode into Qt flags: owner read and write, group read and other read.
        ASSERT_TRUE(QFile::setPermissions(registry, QFileDevice::Permissions(
                                                        (mode & 0600 ? QFileDevice::ReadOwner | QFileDevice::WriteOwner : 0) |
                                                        (mode & 040 ? QFileDevice::ReadGroup : 0) |
                                                        (mode & 04 ? QFileDevice::ReadOther : 0))));
        QStringList warnings;
        TServerSession session(dir.path(), boxes, log, settings, clock);
        session.setPasswordPolicy({false, db::PasswordPolicy::kMinIterations});
        session.setWarningSink([&](const QString& w) { warnings << w; });
        ASSERT_EQ(session.login("GvcsServer", "Tavrin", "Ridara"), LoginOutcome::LoggedIn);
        ASSERT_EQ(session.login("GvcsServer", "Tavrin", "Ridara"), LoginOutcome::LoggedIn);
        ASSERT_EQ(warnings.size(), warned) << warnings.join(u'\n').toStdString();
        if (warned)
            EXPECT_TRUE(warnings[0].contains("DataSources.ini") && warnings[0].contains("chmod 600"))
                << warnings[0].toStdString();
    }
}

TEST(MenuRights, OneCharacterPerItem)
{
    // A lowercase "y" does not grant its item, and a string shorter than the item list leaves the
    // remaining items denied.
    const TMenuRights r = TMenuRights::fromServerMenu("NYyY");
    EXPECT_FALSE(r.allows(ServerMenuItem::BackupAndRestore));
    EXPECT_FALSE(r.toolButton());
    EXPECT_TRUE(r.allows(ServerMenuItem::HouseKeeping));
    EXPECT_FALSE(r.allows(ServerMenuItem::ViewTransactionLog));  // only "Y" allows
    EXPECT_TRUE(r.allows(ServerMenuItem::DailyTimeAttendance));
    EXPECT_FALSE(r.allows(ServerMenuItem::RestrictConnection));
}

}  // namespace
}  // namespace gv::server
