// The log-in window and the bus port dialogs on a started core.
#include "WindowFixture.h"

#include "common/IniFile.h"
#include "server/ServerSettings.h"
#include "server/ui/ConnectionListDialog.h"
#include "server/ui/LoginDialog.h"
#include "server/ui/PortDialog.h"
#include "server/ui/ServerWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

namespace {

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

class LoginFixture : public WindowFixture {
protected:
    void start()
    {
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        db::Query q(db, QStringLiteral("INSERT INTO CSUSERCS (T_USERID, T_USERN, T_PASS, T_REMOTE, T_MENU) VALUES (?, ?, ?, ?, ?)"));
        const char* values[] = {"Local", "Local Only", "lo", "N", "00"};
        for (int i = 0; i < 5; ++i)
            q.bind(i, QString::fromLatin1(values[i]));
        q.execute();
        core = std::make_unique<core::TServerCore>(config(), boxes);
        ASSERT_TRUE(core->start());
    }

    QStringList codesSeen()
    {
        QStringList codes;
        core->processOnlineLines();
        for (const auto& t : core->monitor().onlineList())
            codes << t.code.str();
        return codes;
    }
};

TEST_F(LoginFixture, LogInOutcomesShowTheirMessagesAndTransactions)
{
    start();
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
        const auto seen = [&] { return *k.trans ? codesSeen().count(QString::fromLatin1(k.trans)) : 0; };
        const auto before = seen();
        QString user = QStringLiteral("Tavrin");
        const auto outcome = runLogin(*core, boxes, user);
        EXPECT_EQ(outcome, k.outcome);
        EXPECT_EQ(loginEndsProgram(outcome), outcome != server::LoginOutcome::LoggedIn);
        EXPECT_EQ(opened.value(0), u"Gardova - LOGIN");
        if (*k.message)
            EXPECT_TRUE(!boxes.shown().empty() && boxes.shown().front().text == QString::fromLatin1(k.message));
        else
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().text.toStdString();
        if (*k.trans)
            EXPECT_TRUE(waitFor([&] { return seen() > before; }))
                << codesSeen().join(u' ').toStdString();
        if (outcome == server::LoginOutcome::LoggedIn)
            EXPECT_TRUE(core->session().loggedIn());
    }
}

TEST_F(LoginFixture, TheConnectionButtonEditsTheServerList)
{
    start();
    steps.push_back([](QDialog& d) {
        auto* l = qobject_cast<LoginDialog*>(&d);
        l->connectionButton()->click();  // opens the list; the next step adds an entry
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
    EXPECT_EQ(runLogin(*core, boxes, user), std::nullopt);
    EXPECT_TRUE(core->session().serverIds().contains(u"GardovaCS"));
}

TEST_F(LoginFixture, PortDialogsEndOnBus0CancelAndLeaveBus1Closed)
{
    server::TServerSettings settings(dir.path());
    server::TavrinIni ini = settings.loadPorts();
    ini.bus1 = 3;
    ini.bus2 = 5;
    settings.savePorts(ini);
    TIniFile(QDir(dir.path()).filePath(QStringLiteral("Tavrin.ini")))
        .WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), sim.serialPath(0));

    QStringList preselected;
    const auto answer = [&](int result) {
        return [&, result](QDialog& d) {
            preselected << qobject_cast<PortDialog*>(&d)->portBox()->currentText();
            return result;
        };
    };
    steps = {answer(QDialog::Rejected)};
    EXPECT_EQ(chooseBusPorts(dir.path()), std::nullopt);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Select Bus 0 Comm Port")});

    opened.clear();
    preselected.clear();
    steps = {answer(QDialog::Accepted), answer(QDialog::Rejected)};
    const auto ports = chooseBusPorts(dir.path());
    ASSERT_TRUE(ports);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Select Bus 0 Comm Port"), QStringLiteral("Select Bus 1 Comm Port")}));
    EXPECT_EQ(preselected, (QStringList{QStringLiteral("Comm 3"), QStringLiteral("Comm 5")}));
    EXPECT_EQ(ports->port[0], u"3");
    EXPECT_TRUE(ports->port[1].isEmpty());

    start();
    ASSERT_EQ(core->login(QStringLiteral("GvcsServer"), QStringLiteral("Tavrin"), QStringLiteral("Ridara")),
              server::LoginOutcome::LoggedIn);
    ASSERT_TRUE(core->activate(*ports));
    EXPECT_TRUE(core->comm().SerialBusOpen(0));
    EXPECT_FALSE(core->comm().SerialBusOpen(1));
}
