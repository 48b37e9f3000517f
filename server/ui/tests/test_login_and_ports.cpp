// The log-in window and the bus port dialogs on a started core.
#include "WindowFixture.h"

#include "common/IniFile.h"
#include "server/settings/ServerSettings.h"
#include "common/widgets/ConnectionListDialog.h"
#include "server/ui/DuplicateCardsWindow.h"
#include "common/widgets/LoginDialog.h"
#include "server/ui/NewPasswordDialog.h"
#include "server/ui/PortDialog.h"
#include "server/ui/ServerWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

namespace {

// Builds a step that fills the log-in dialog and accepts it; any other dialog is rejected, so an
// unexpected dialog ends that run as a cancel. The char pointers are kept by value, so they must
// outlive the step; the callers pass string literals.
std::function<int(QDialog&)> login(const char* user, const char* pass)
{
    return [user, pass](QDialog& d) {
        auto* l = qobject_cast<LoginDialog*>(&d);
        if (!l)
            return int(QDialog::Rejected);
        l->userEdit()->setText(QString::fromLatin1(user));
        l->passwordEdit()->setText(QString::fromLatin1(pass));
        return int(QDialog::Accepted);
    };
}

}  // namespace

// Starts the core directly, without a main window, so the log-in and port flows can be driven on
// their own.
class LoginFixture : public WindowFixture {
protected:
    void start()
    {
        // The extra user row has to be in the database before the core starts; the
        // no-server-access case logs in as this user.
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        db::Query q(db, QStringLiteral("INSERT INTO CSUSERCS (T_USERID, T_USERN, T_PASS, T_REMOTE, T_MENU) VALUES (?, ?, ?, ?, ?)"));
        const char* values[] = {"Local", "Local Only", "lo", "N", "00"};
        // Binds the five placeholders by position, in the column order of the INSERT.
        for (int i = 0; i < 5; ++i)
            q.bind(i, QString::fromLatin1(values[i]));
        q.execute();
        core = std::make_unique<core::TServerCore>(config(), boxes);
        ASSERT_TRUE(core->start());
    }

    // Processes pending online lines first, so transactions just written are counted; codes come
    // oldest first here, unlike onlineCodes.
    QStringList codesSeen()
    {
        QStringList codes;
        core->processOnlineLines();
        for (const auto& t : core->monitor().onlineList())
            codes << t.code.str();
        return codes;
    }
};

// Each case queues its tries as dialog steps and checks the outcome, the first box shown and that
// the expected transaction code was added.
TEST_F(LoginFixture, LogInOutcomesShowTheirMessagesAndTransactions)
{
    start();
    // An empty tries list queues no step, and that case expects no outcome at all (nullopt); the
    // blank-user case needs two tries because a blank ID shows a message and reopens the dialog.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> tries;
        std::optional<server::LoginOutcome> outcome;
        const char* message;  // last box, "" for none
        const char* trans;    // code expected, "" for none
    } cases[] = {
        {"good", {{"Tavrin", "Ridara"}}, server::LoginOutcome::LoggedIn, "", "SG"},
        {"wrong password", {{"Tavrin", "nope"}}, server::LoginOutcome::WrongPassword, "Incorrect password !!", "S5"},
        {"unknown user", {{"Nobody", "x"}}, server::LoginOutcome::UnknownUser, "Can not find User ID !!", "S6"},
        {"no server access", {{"Local", "lo"}}, server::LoginOutcome::NoServerAccess,
         "Unauthorized Server Access !!", ""},
        {"blank user asks again", {{"  ", "x"}, {"Anna", "pw"}}, server::LoginOutcome::LoggedIn, "Invalid User ID (Blank) !!",
         "SG"},
        {"cancel", {}, std::nullopt, "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        boxes.clear();
        opened.clear();
        for (const auto& [u, p] : k.tries)
            steps.push_back(login(u, p));
        // Counts, not presence: an earlier case may already have written the same code (SG appears
        // twice), so only growth shows a new one.
        const auto seen = [&] { return *k.trans ? codesSeen().count(QString::fromLatin1(k.trans)) : 0; };
        // Taken before runLogin so the later wait can see the count rise.
        const auto before = seen();
        QString user = QStringLiteral("Tavrin");
        // user is passed by reference and starts preset with a user name.
        const auto outcome = runLogin(*core, ui(), user);
        EXPECT_EQ(outcome, k.outcome);
        // Every result but LoggedIn ends the program, including a cancel, which gives nullopt.
        EXPECT_EQ(loginEndsProgram(outcome), outcome != server::LoginOutcome::LoggedIn);
        EXPECT_EQ(opened.value(0), u"Gardova - LOGIN");
        // front() is compared because the blank-user case shows its message and then goes on to
        // log in without another box.
        if (*k.message)
            EXPECT_TRUE(!boxes.shown().empty() && boxes.shown().front().text == QString::fromLatin1(k.message));
        else
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        // The transaction arrives asynchronously, so the test waits for the count to rise; on
        // timeout it prints every code seen.
        if (*k.trans)
            EXPECT_TRUE(waitFor([&] { return seen() > before; }))
                << codesSeen().join(u' ').toStdString();
        if (outcome == server::LoginOutcome::LoggedIn)
            EXPECT_TRUE(core->session().loggedIn());
    }
}

// The connection button opens the server list dialog from inside the first step; the next two
// steps are used during that click, before it returns.
TEST_F(LoginFixture, TheConnectionButtonEditsTheServerList)
{
    start();
    steps.push_back([](QDialog& d) {
        auto* l = qobject_cast<LoginDialog*>(&d);
        l->connectionButton()->click();  // opens the list; the next step adds an entry
        // By the time the click returns the added entry is already in the box, giving two servers.
        EXPECT_EQ(l->serverBox()->count(), 2);
        return int(QDialog::Rejected);
    });
    steps.push_back([](QDialog& d) {
        auto* list = qobject_cast<ConnectionListDialog*>(&d);
        EXPECT_NE(list, nullptr);
        list->addEntry();
        return int(QDialog::Accepted);
    });
    steps.push_back([](QDialog&) { return int(QDialog::Accepted); });  // the preset "GardovaCS"
    QString user;
    // The log-in dialog was rejected, so runLogin gives nullopt, but the edited list is kept in
    // the session.
    EXPECT_EQ(runLogin(*core, ui(), user), std::nullopt);
    EXPECT_TRUE(core->session().serverIds().contains(u"GardovaCS"));
}

TEST_F(LoginFixture, PortDialogsEndOnBus0CancelAndLeaveBus1Closed)
{
    // Saves bus ports 3 and 5, which become the preselected entries of the two port dialogs.
    server::TServerSettings settings(dir.path());
    server::TavrinIni ini = settings.loadPorts();
    ini.bus1 = 3;
    ini.bus2 = 5;
    settings.savePorts(ini);
    // Maps COM3 to the simulator's serial path, so bus 0 on port 3 can really open once the core
    // activates.
    TIniFile(QDir(dir.path()).filePath(QStringLiteral("Tavrin.ini")))
        .writeString(QStringLiteral("Ports"), QStringLiteral("COM3"), sim.serialPath(0));

    QStringList preselected;
    // Makes a step that records the preselected text and returns the given result; result is
    // captured by value, since each call's argument is gone once the call returns.
    const auto answer = [&](int result) {
        return [&, result](QDialog& d) {
            preselected << qobject_cast<PortDialog*>(&d)->portBox()->currentText();
            return result;
        };
    };
    // Rejecting the bus 0 dialog cancels the whole choice: nullopt, and the bus 1 dialog never
    // opens.
    steps = {answer(QDialog::Rejected)};
    EXPECT_EQ(chooseBusPorts(dir.path(), dialogs), std::nullopt);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Select Bus 0 Comm Port")});

    opened.clear();
    preselected.clear();
    // Accepting bus 0 and rejecting bus 1 still gives a result, with an empty port for bus 1.
    steps = {answer(QDialog::Accepted), answer(QDialog::Rejected)};
    const auto ports = chooseBusPorts(dir.path(), dialogs);
    ASSERT_TRUE(ports);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Select Bus 0 Comm Port"), QStringLiteral("Select Bus 1 Comm Port")}));
    // Ports 3 and 5 from the INI show as "Comm 3" and "Comm 5".
    EXPECT_EQ(preselected, (QStringList{QStringLiteral("Comm 3"), QStringLiteral("Comm 5")}));
    EXPECT_EQ(ports->port[0], u"3");
    EXPECT_TRUE(ports->port[1].isEmpty());

    // The ports were chosen before the core existed; start() only comes now.
    start();
    ASSERT_EQ(core->login(QStringLiteral("GvcsServer"), QStringLiteral("Tavrin"), QStringLiteral("Ridara")),
              server::LoginOutcome::LoggedIn);
    ASSERT_TRUE(core->activate(*ports));
    EXPECT_TRUE(core->comm().serialBusOpen(0));
    // The empty bus 1 port from the rejected dialog leaves that bus closed.
    EXPECT_FALSE(core->comm().serialBusOpen(1));
}

// nullopt means nothing was given, so the INI port is used; an empty QString means None was given.
// An INI port of 0 falls back to "Comm 1", "COM5" and " 2 " map to Comm 5 and Comm 2, and a device
// path or None gets a ninth entry.
TEST(PortChoices, TheCommandLinePortIsPreselectedAndOffered)
{
    const struct {
        const char* name;
        std::optional<QString> given;
        int ini;
        const char* text;   // the preselected entry
        const char* value;  // the port the core is given
        std::size_t entries;
    } cases[] = {
        {"nothing given: the INI's port", std::nullopt, 3, "Comm 3", "3", 8},
        {"INI port out of range", std::nullopt, 0, "Comm 1", "1", 8},
        {"COM name", QStringLiteral("COM5"), 3, "Comm 5", "5", 8},
        {"COM number", QStringLiteral(" 2 "), 3, "Comm 2", "2", 8},
        {"device path", QStringLiteral("/dev/pts/7"), 1, "/dev/pts/7", "/dev/pts/7", 9},
        {"none", QString(), 2, "None", "", 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const PortChoices c = portChoices(k.given, k.ini);
        ASSERT_EQ(c.entries.size(), k.entries);
        // Whatever the case, the list starts with "Comm 1".
        EXPECT_EQ(c.entries.front().text, u"Comm 1");
        // Range checks come first so the indexing below cannot read past the entries.
        ASSERT_GE(c.current, 0);
        ASSERT_LT(std::size_t(c.current), c.entries.size());
        EXPECT_EQ(c.entries[std::size_t(c.current)].text, QString::fromLatin1(k.text));
        EXPECT_EQ(c.entries[std::size_t(c.current)].value, QString::fromLatin1(k.value));

        // The dialog offers the same entries and hands the core the chosen one's port.
        PortDialog d(1, c);
        // A dialog for bus 1 built from the same choices must show the same count and selection
        // and report the chosen entry's value as its port.
        EXPECT_EQ(d.portBox()->count(), int(k.entries));
        EXPECT_EQ(d.portBox()->currentText(), QString::fromLatin1(k.text));
        EXPECT_EQ(d.portText(), QString::fromLatin1(k.value));
    }
}

// The quick start: the command line names the operator, the password, the
// simulator's serial bus and no bus 1; accepting the dialogs as they open
// logs in, opens that bus and the serial controller answers.
TEST_F(LoginFixture, CommandLineChoicesPreselectTheLogInAndThePorts)
{
    // A duplicated card number: activation shows "Reload Card User List".
    {
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        // A second holder of card 100001 makes that number duplicated, so activation opens the
        // duplicate-cards window checked below.
        db::Query q(db, QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFN) VALUES (?, ?)"));
        q.bind(0, QStringLiteral("100001"));
        q.bind(1, QStringLiteral("Second Holder"));
        q.execute();
    }
    start();
    StartChoices choices;
    choices.userId = QStringLiteral("Tavrin");
    choices.password = QStringLiteral("Ridara");
    // Given in lower case; the log-in dialog still shows "GvcsServer", as the expected list below
    // checks.
    choices.dataSource = QStringLiteral("gvcsserver");
    choices.bus[0] = sim.serialPath(0);
    // An empty string, not nullopt, so the bus 1 dialog preselects "None" and the bus stays
    // closed.
    choices.bus[1] = QString();

    QStringList shown;
    steps.push_back([&](QDialog& d) {
        auto* l = qobject_cast<LoginDialog*>(&d);
        shown << l->userEdit()->text() << l->passwordEdit()->text() << l->serverBox()->currentText();
        return int(QDialog::Accepted);
    });
    // The seeded password must be replaced before the log-in goes on.
    steps.push_back([](QDialog& d) {
        // Returns the dialog's own result after the OK click, so the dialog's check of the two
        // fields decides whether the log-in goes on.
        auto* n = qobject_cast<NewPasswordDialog*>(&d);
        n->passwordEdit()->setText(QStringLiteral("Fresh7"));
        n->againEdit()->setText(QStringLiteral("Fresh7"));
        n->okButton()->click();
        return n->result();
    });
    // Two identical steps, one for each bus dialog, each recording the preselected entry.
    for (int bus = 0; bus < 2; ++bus)
        steps.push_back([&](QDialog& d) {
            shown << qobject_cast<PortDialog*>(&d)->portBox()->currentText();
            return int(QDialog::Accepted);
        });
    QStringList duplicateLines;
    steps.push_back([&](QDialog& d) {
        auto* w = qobject_cast<DuplicateCardsWindow*>(&d);
        // The step runs exec itself, because the window does its check inside exec and closes
        // itself; its lines are read afterwards.
        const int result = d.exec();  // runs the check and closes itself
        duplicateLines = w->lines();
        return result;
    });

    // On failure it prints the last box, if one was shown.
    ASSERT_TRUE(startServerWindow(*core, ui(), choices)) << (boxes.shown().empty() ? "" : boxes.last().text.toStdString());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Tavrin"), QStringLiteral("Ridara"), QStringLiteral("GvcsServer"),
                                  sim.serialPath(0), QStringLiteral("None")}));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Gardova - LOGIN"), QStringLiteral("New Password"),
                                   QStringLiteral("Select Bus 0 Comm Port"),
                                   QStringLiteral("Select Bus 1 Comm Port"), QStringLiteral("Reload Card User List")}));
    EXPECT_TRUE(duplicateLines.contains(QStringLiteral("Duplicated card number : 100001")))
        << duplicateLines.join(u'|').toStdString();
    EXPECT_TRUE(core->session().loggedIn());
    EXPECT_TRUE(core->comm().serialBusOpen(0));
    EXPECT_FALSE(core->comm().serialBusOpen(1));

    // A card swipe on bus 0 coming back as C0 with that card number shows the serial bus opened
    // from the command line works.
    sim.execute(QStringLiteral("swipe 0 1 00 100002"));
    EXPECT_TRUE(waitFor([&] {
        for (const auto& t : core->monitor().onlineList())
            if (t.code.str() == u"C0" && t.cardNo.str() == u"100002")
                return true;
        return false;
    }));
}
