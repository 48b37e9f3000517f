// The client's log-in against a real server core over the link.
#include "client/GardovaDB.h"
#include "client/LoginSequence.h"
#include "client/LogoutSequence.h"
#include "client/PasswordChange.h"
#include "client/SystemUsers.h"
#include "client/ServerLink.h"
#include "server/core/tests/CoreFixture.h"

#include <deque>

namespace gv::client {
namespace {

using core::test::waitFor;

// Gives its queued answers in order, ignoring the request, and then cancels.
class OneAnswerDialog final : public ILoginDialog {
public:
    std::optional<LoginEntry> ask(const LoginDialogRequest&) override
    {
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<LoginEntry>> answers;
};

class ClientLoginOverCore : public core::test::CoreFixture {
protected:
    // The link settings of a client at 127.0.0.<host>, as the fixture's own clients.
    link::ClientLinkConfig linkConfig(int host, int commandWaitSteps = 200)
    {
        link::ClientLinkConfig c;
        c.localAddress = QStringLiteral("127.0.0.%1").arg(host);
        c.serverCommandPort = core->linkServer().commandPort();
        c.serverTransactionPort = core->linkServer().transactionPort();
        c.clientCommandPort = CoreFixture::linkConfig.clientCommandPort;
        c.clientTransactionPort = CoreFixture::linkConfig.clientTransactionPort;
        c.workstation = QStringLiteral("WS%1").arg(host);
        c.timings.connectPauseMs = 20;
        c.timings.idleDelayMs = 50;
        c.timings.commandWaitSteps = commandWaitSteps;
        return c;
    }

    // Server events of the daily files, "code:card", once stored.
    bool stored(const QString& code)
    {
        // Scans the daily rows under <dir>/Log. The trailing ':' makes the code match exactly, so
        // "S5" cannot match a longer code that starts with it.
        for (const QString& row : core::test::dailyRows(QDir(dir.path()).filePath(QStringLiteral("Log"))))
            if (row.startsWith(code + u':'))
                return true;
        return false;
    }
};

TEST_F(ClientLoginOverCore, LogInOutcomesFromTheServer)
{
    run(config());
    // Tavrin is already logged on at another client.
    ASSERT_TRUE(client(3).logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);

    // The server records one event per burst of failures from an address:
    // the unknown id comes from a second client.
    const struct {
        const char* name;
        int host;
        const char* user;
        const char* password;
        LoginOutcome outcome;
        const char* shown;
        const char* event;  // what the server records
    } cases[] = {
        {"wrong password", 2, "Anna", "nope", LoginOutcome::WrongPassword, "Wrong Password!", "S5"},
        // The server does not tell an unknown id from a wrong password.
        {"unknown user", 4, "Nobody", "x", LoginOutcome::WrongPassword, "Wrong Password!", "S6"},
        {"already logged on", 2, "Tavrin", "Ridara", LoginOutcome::AlreadyLoggedOn, "Already Logged On!", "S4"},
        {"good password", 2, "Anna", "pw", LoginOutcome::LoggedIn, "Connected", "SG"},
    };
    gv::test::RecordingMessageBoxes clientBoxes;
    // The client module uses the same folder as the running core, and so the same database.
    TGardovaDB module(dir.path(), clientBoxes);
    ClientLinkProvider links(linkConfig(2));
    // Only the unknown-user case uses host 4.
    ClientLinkProvider second(linkConfig(4));
    OneAnswerDialog dialog;
    TLoginSequence login(module, links, dialog, clientBoxes);
    TLoginSequence secondLogin(module, second, dialog, clientBoxes);
    for (const auto& c : cases) {
        // Boxes are cleared before each case, so whatever is left after the loop comes from the
        // last, good log-in.
        clientBoxes.clear();
        // One answer per run; a second ask in the same run would get a cancel.
        dialog.answers = {LoginEntry{QLatin1String(c.user), QLatin1String(c.password), QStringLiteral("GvcsClient")}};
        const LoginResult r = (c.host == 2 ? login : secondLogin).run();
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(r.message, QLatin1String(c.shown)) << c.name;
        // waitFor polls until the expected event shows up in the daily rows.
        EXPECT_TRUE(waitFor([&] { return stored(QLatin1String(c.event)); })) << c.name;
    }
    EXPECT_TRUE(clientBoxes.shown().empty());  // the good one shows nothing
    ASSERT_TRUE(module.isConnected());
    EXPECT_EQ(login.user().fullName, "Anna Operator");
    EXPECT_EQ(login.statusText(), "User : [Anna]");
    // After a successful log-in the module is connected and its tables are open.
    EXPECT_TRUE(module.table(ClientTable::Door).isOpen());
    ASSERT_NE(links.link(), nullptr);
    EXPECT_EQ(links.link()->userId(), "Anna");

    // The provider carries the module's change notices over the link it made.
    module.setNotifier(&links);
    // Posting a new department should send a change notice over the link the provider made, which
    // the server stores as S3.
    db::Table& departments = module.table(ClientTable::Depart);
    departments.insert();
    departments.setFieldText(QStringLiteral("T_NAME"), QStringLiteral("Stores"));
    departments.post();
    EXPECT_TRUE(waitFor([&] { return stored(QStringLiteral("S3")); }));
}

TEST_F(ClientLoginOverCore, AnUnreachableServerFailsWithTheConnectionErrorText)
{
    run(config());
    // A port nobody listens on.
    link::ClientLinkConfig c = linkConfig(2, 4);
    {
        // Port 0 lets the system choose a free port. The socket closes at the end of the block, so
        // nothing listens on that port. A wait of 4 steps makes the failure quick.
        link::UdpSocket probe;
        ASSERT_TRUE(probe.bind(QStringLiteral("127.0.0.1"), 0));
        c.serverCommandPort = probe.localPort();
        c.serverTransactionPort = probe.localPort();
    }
    gv::test::RecordingMessageBoxes clientBoxes;
    TGardovaDB module(dir.path(), clientBoxes);
    ClientLinkProvider links(c);
    OneAnswerDialog dialog;
    dialog.answers = {LoginEntry{QStringLiteral("Anna"), QStringLiteral("pw"), QStringLiteral("GvcsClient")}};
    TLoginSequence login(module, links, dialog, clientBoxes);
    const LoginResult r = login.run();
    EXPECT_EQ(r.outcome, LoginOutcome::Unreachable);
    EXPECT_EQ(r.message, "Connection Error : 127.0.0.1 IP Address");
    // The connection error is also shown in exactly one message box, with the same text.
    ASSERT_EQ(clientBoxes.shown().size(), 1u);
    EXPECT_EQ(clientBoxes.last().text, r.message);
    EXPECT_FALSE(module.isConnected());
}

// Gives the same text on every request; the test sets it before each log-out.
class TypedPassword final : public IPasswordEntry {
public:
    std::optional<QString> ask() override { return text; }
    QString text;
};

// A user added at the client logs in at the server with the user id as
// password, changes it, and from then on only the new one opens.
TEST_F(ClientLoginOverCore, ANewSystemUserLogsInWithTheIdThenWithTheChangedPassword)
{
    run(config());
    const db::PasswordPolicy quick{false, db::PasswordPolicy::kMinIterations};
    gv::test::RecordingMessageBoxes clientBoxes;
    TGardovaDB module(dir.path(), clientBoxes);
    ClientLinkProvider links(linkConfig(2));
    OneAnswerDialog dialog;
    TLoginSequence login(module, links, dialog, clientBoxes);
    TypedPassword typed;
    // Log-out runs over the link to 127.0.0.1. The progress callback ignores its argument.
    TLogoutSequence logout(module, links.linkTo(QStringLiteral("127.0.0.1")), typed, clientBoxes, quick,
                           [](int) {});
    const auto logIn = [&](const char* user, const char* password) {
        dialog.answers = {LoginEntry{QLatin1String(user), QLatin1String(password), QStringLiteral("GvcsClient")}};
        return login.run().outcome;
    };
    const auto logOut = [&](const char* password) {
        typed.text = QLatin1String(password);
        return logout.logOut(false, login.user());
    };

    // Cara is added while Tavrin is logged on, and then Tavrin logs out, confirming with his own
    // password.
    ASSERT_EQ(logIn("Tavrin", "Ridara"), LoginOutcome::LoggedIn);
    TSystemUsers users(module, clientBoxes, quick);
    ASSERT_TRUE(users.add({QStringLiteral("Cara"), QStringLiteral("Cara Clerk"), 0, true, false}));
    ASSERT_EQ(logOut("Ridara"), LogoutOutcome::LoggedOut);

    ASSERT_EQ(logIn("Cara", "Cara"), LoginOutcome::LoggedIn);
    EXPECT_EQ(login.user().fullName, "Cara Clerk");
    TPasswordChange change(module, QStringLiteral("Cara"), clientBoxes, quick);
    // The old password, then the new one twice, take the change to Done.
    for (const char* step : {"Cara", "n3w", "n3w"})
        change.enter(QLatin1String(step));
    ASSERT_EQ(change.step(), TPasswordChange::Step::Done);
    // Log-out confirmation checks the current password, so the replaced one is refused and Cara
    // stays logged on until "n3w" is given.
    EXPECT_EQ(logOut("Cara"), LogoutOutcome::NotConfirmed);  // the old one no longer confirms
    ASSERT_EQ(logOut("n3w"), LogoutOutcome::LoggedOut);

    EXPECT_EQ(logIn("Cara", "Cara"), LoginOutcome::WrongPassword);
    EXPECT_EQ(logIn("Cara", "n3w"), LoginOutcome::LoggedIn);
}

}  // namespace
}  // namespace gv::client
