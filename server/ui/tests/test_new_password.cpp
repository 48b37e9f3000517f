// The log-in window asks for a new password after a log-in with the seeded one.
#include "WindowFixture.h"

#include "common/db/Passwords.h"
#include "common/widgets/LoginDialog.h"
#include "server/ui/NewPasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

namespace {

// Builds a dialog step that fills the log-in window with the given user and password and accepts
// it. Any other kind of dialog is rejected, so a step that meets the wrong window ends that window
// instead of filling it.
std::function<int(QDialog&)> logIn(const char* user, const char* password, QString* offered = nullptr)
{
    // Captures by value because the step runs after logIn has returned. The two pointers are only
    // copied, so they must outlive the step, as string literals do.
    return [=](QDialog& d) {
        auto* l = qobject_cast<LoginDialog*>(&d);
        if (!l)
            return int(QDialog::Rejected);
        // Reads the password field before overwriting it, so offered holds what the window itself
        // put there.
        if (offered)
            *offered = l->passwordEdit()->text();
        l->userEdit()->setText(QString::fromLatin1(user));
        l->passwordEdit()->setText(QString::fromLatin1(password));
        return int(QDialog::Accepted);
    };
}

}  // namespace

class NewPasswordFixture : public WindowFixture {
protected:
    // Each test calls this first. ASSERT_TRUE ends the test at once if the core does not start.
    void start()
    {
        core = std::make_unique<core::TServerCore>(config(), boxes);
        ASSERT_TRUE(core->start());
    }

    // Opens a separate Database on the source resolved from the test folder, so the check sees
    // what was written and not the session's view. Gives false when Tavrin has no password row.
    bool storedPasswordIs(const QString& password)
    {
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        const auto row = db::readOperatorPassword(db, QStringLiteral("Tavrin"));
        return row && db::hashMatches(row->hash, password);
    }

    // Processes the pending online lines first, so the list also holds lines written since the
    // last call.
    QStringList codesSeen()
    {
        core->processOnlineLines();
        QStringList codes;
        for (const auto& t : core->monitor().onlineList())
            codes << t.code.str();  // oldest first
        return codes;
    }
};

TEST_F(NewPasswordFixture, ALogInWithTheSeededPasswordGoesOnOnceANewOneIsAccepted)
{
    start();
    steps.push_back(logIn("Tavrin", "Ridara"));
    QStringList problems;
    // Four tries run in order on the same window. The first three each add one message box:
    // Fresh7/Fresh8 differ, Ridara is the seeded password, and "" is empty. The fourth pair,
    // Fresh7/Fresh7, adds no box, and the expected problems list holds exactly those three texts.
    steps.push_back([&](QDialog& d) {
        auto* n = qobject_cast<NewPasswordDialog*>(&d);
        if (!n)
            return int(QDialog::Rejected);
        const struct {
            const char* password;
            const char* again;
        } tries[] = {{"Fresh7", "Fresh8"}, {"Ridara", "Ridara"}, {"", ""}, {"Fresh7", "Fresh7"}};
        for (const auto& t : tries) {
            n->passwordEdit()->setText(QString::fromLatin1(t.password));
            n->againEdit()->setText(QString::fromLatin1(t.again));
            // Counted before each click, so only a box raised by this click is recorded.
            const std::size_t boxesBefore = boxes.shown().size();
            n->okButton()->click();
            if (boxes.shown().size() > boxesBefore)
                problems << boxes.last().text;
        }
        // Returns the window's own result, so the run goes on only if the last click closed it as
        // accepted.
        return n->result();
    });
    QString user = QStringLiteral("Tavrin");
    EXPECT_EQ(runLoginReplacingSeeded(*core, ui(), user), server::LoginOutcome::LoggedIn);
    // opened holds the titles of the dialogs shown, in order.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Gardova - LOGIN"), QStringLiteral("New Password")}));
    EXPECT_EQ(problems, (QStringList{QStringLiteral("The two passwords differ."),
                                     QStringLiteral("The new password must not be the seeded one."),
                                     QStringLiteral("The new password must not be empty.")}));
    EXPECT_TRUE(core->session().loggedIn());
    EXPECT_TRUE(storedPasswordIs(QStringLiteral("Fresh7")));
    // Confirmations of this session check the new password.
    EXPECT_FALSE(core->session().confirmPassword(QStringLiteral("Ridara")));
    EXPECT_TRUE(core->session().confirmPassword(QStringLiteral("Fresh7")));

    // A log-in with any other password asks nothing more.
    ASSERT_EQ(core->logout([]() -> std::optional<QString> { return QStringLiteral("Fresh7"); }),
              server::LogoutOutcome::LoggedOut);
    // Cleared so the second log-in's windows are checked on their own.
    opened.clear();
    // Only one step is queued here, and opened must end with the log-in title alone.
    steps.push_back(logIn("Tavrin", "Fresh7"));
    EXPECT_EQ(runLoginReplacingSeeded(*core, ui(), user), server::LoginOutcome::LoggedIn);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Gardova - LOGIN")}));
}

TEST_F(NewPasswordFixture, CancelEndsTheLogInAndTheLogInWindowOpensAgain)
{
    start();
    QString offeredFirst, offeredAgain;
    // offeredFirst records what the first log-in window offered, which comes from the preset.
    steps.push_back(logIn("Tavrin", "Ridara", &offeredFirst));
    steps.push_back([](QDialog&) { return int(QDialog::Rejected); });  // Cancel on "New Password"
    steps.push_back([&](QDialog& d) {
        auto* l = qobject_cast<LoginDialog*>(&d);
        // A text no field can hold makes the later comparison fail visibly when the third dialog
        // is not a log-in window.
        offeredAgain = l ? l->passwordEdit()->text() : QStringLiteral("no log-in window");
        return int(QDialog::Rejected);
    });
    QString user = QStringLiteral("Tavrin");
    LoginPreset preset;
    preset.password = QStringLiteral("Ridara");
    // Rejecting the second log-in window ends the whole run with no outcome.
    EXPECT_EQ(runLoginReplacingSeeded(*core, ui(), user, nullptr, preset), std::nullopt);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Gardova - LOGIN"), QStringLiteral("New Password"),
                                   QStringLiteral("Gardova - LOGIN")}));
    EXPECT_EQ(offeredFirst, u"Ridara");
    EXPECT_EQ(offeredAgain, u"");  // the seeded password is not offered again
    EXPECT_FALSE(core->session().loggedIn());
    // Cancel leaves the seeded password stored.
    EXPECT_TRUE(storedPasswordIs(QStringLiteral("Ridara")));
    // The log-in and its end are both on record.
    EXPECT_TRUE(waitFor([&] {
        const QStringList codes = codesSeen();
        return codes.contains(u"SG") && codes.indexOf(u"SH") > codes.indexOf(u"SG");
    })) << codesSeen().join(u' ').toStdString();
}
