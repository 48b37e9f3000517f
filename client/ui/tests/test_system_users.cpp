// "Software User List": the list window over the system users, with the
// rules of TSystemUsers posting each change.
#include "client/ui/SystemUserWindow.h"

#include "client/tests/ClientFixture.h"
#include "common/db/Passwords.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace gv::client {
namespace {

class SystemUserWindowTest : public test::GardovaDBTest {
protected:
    void SetUp() override
    {
        test::GardovaDBTest::SetUp();
        if (IsSkipped())
            return;
        // Every table is opened before the window is built over the module.
        module->openAllTables();
        window = std::make_unique<SystemUserWindow>(*module, ui::WindowContext(boxes, "Gardova Client", dialogs));
    }
    void TearDown() override
    {
        // The window is destroyed before the base teardown, while the module it was built on still
        // exists.
        window.reset();
        test::GardovaDBTest::TearDown();
    }

    QStringList ids()
    {
        ui::TableModel& m = window->window().model();
        // Loads every batch first, so that the list of ids covers all stored users.
        while (m.canFetchMore({}))
            m.fetchMore({});
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, QStringLiteral("T_USERID")).trimmed();
        return out;
    }
    // Returns the trimmed user id of the window's current row.
    QString current() { return window->window().model().text(window->window().currentRow(), QStringLiteral("T_USERID")).trimmed(); }

    gv::test::ScriptedDialogs dialogs;
    std::unique_ptr<SystemUserWindow> window;
};

TEST_P(SystemUserWindowTest, AddModifyAndDeleteGoThroughTheRules)
{
    ASSERT_TRUE(ids().contains(u"Tavrin"));
    dialogs.steps.push_back([](QDialog& d) {
        auto& u = dynamic_cast<SystemUserDialog&>(d);
        EXPECT_FALSE(u.userIdEdit()->isReadOnly());
        u.userIdEdit()->setText(QStringLiteral("Mira"));
        u.nameEdit()->setText(QStringLiteral("Mira Oslo"));
        u.serverAccessBox()->setChecked(true);
        return int(QDialog::Accepted);
    });
    window->window().addRow();
    // A new user gets a password equal to the id, and the window says so in a box.
    EXPECT_EQ(boxes.last().text, u"Password is set to same as User ID!");
    EXPECT_TRUE(ids().contains(u"Mira"));
    EXPECT_EQ(current(), u"Mira");
    const auto stored = db::readOperatorPassword(module->database(), QStringLiteral("Mira"));
    ASSERT_TRUE(stored.has_value());
    // Only the stored hash is read back. It must match the id.
    EXPECT_TRUE(db::hashMatches(stored->hash, QStringLiteral("Mira"))) << "a new user's password is the id";

    // The same id again is refused and nothing is added.
    const int before = int(ids().size());
    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<SystemUserDialog&>(d).userIdEdit()->setText(QStringLiteral("Mira"));
        return int(QDialog::Accepted);
    });
    window->window().addRow();
    // The second add with the same id is refused with the padded id in the message, and the user
    // count stays the same.
    EXPECT_EQ(boxes.last().text, u"[Mira ] already exist in the list!");
    EXPECT_EQ(int(ids().size()), before);

    // Modify keeps the id and rewrites the rest.
    dialogs.steps.push_back([](QDialog& d) {
        // In modify, the id is read-only, and the other fields start from the stored row.
        auto& u = dynamic_cast<SystemUserDialog&>(d);
        EXPECT_TRUE(u.userIdEdit()->isReadOnly());
        EXPECT_EQ(u.nameEdit()->text(), u"Mira Oslo");
        EXPECT_TRUE(u.serverAccessBox()->isChecked());
        u.nameEdit()->setText(QStringLiteral("Mira Vance"));
        u.changePinBox()->setChecked(true);
        return int(QDialog::Accepted);
    });
    window->window().modifyRow();
    EXPECT_EQ(window->window().model().text(window->window().currentRow(), QStringLiteral("T_USERN")).trimmed(),
              u"Mira Vance");
    window->window().show();
    EXPECT_TRUE(gv::test::saveWindowShot(window->window(), QStringLiteral("gvclient-system-users.png")));

    // The built-in user stays; another is deleted after the question.
    window->window().setCurrentRow(int(ids().indexOf(QStringLiteral("Tavrin"))));
    // The built-in user cannot be deleted. Deleting it only shows the refusal box.
    window->window().deleteRow();
    EXPECT_EQ(boxes.last().text, u"Can not delete Tavrin user!");
    EXPECT_TRUE(ids().contains(u"Tavrin"));
    window->window().setCurrentRow(int(ids().indexOf(QStringLiteral("Mira"))));
    // Queues a Yes for the delete question, so "Mira" is removed.
    boxes.answerNext(true);
    window->window().deleteRow();
    EXPECT_FALSE(ids().contains(u"Mira"));
}

// Instantiates every TEST_P of this fixture once for each database engine.
GV_ON_BOTH_ENGINES(SystemUserWindowTest);

}  // namespace
}  // namespace gv::client
