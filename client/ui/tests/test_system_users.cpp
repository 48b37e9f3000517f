// "Software User List": the list window over the system users, with the
// rules of TSystemUsers posting each change.
#include "client/ui/SystemUserWindow.h"

#include "client/GardovaDB.h"
#include "common/db/Passwords.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempDir.h"
#include "testsupport/WindowShot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace gv::client {
namespace {

class SystemUserWindowTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        db::createMissingTables(db());
        db::seedEmptyTables(db());
        module = std::make_unique<TGardovaDB>(folder.path(), boxes);
        ASSERT_TRUE(module->connect(source()));
        module->openAllTables();
        window = std::make_unique<SystemUserWindow>(*module, ui::WindowContext(boxes, "Gardova Client", dialogs));
    }
    void TearDown() override
    {
        window.reset();
        module.reset();
        db::test::EngineTest::TearDown();
    }

    QStringList ids()
    {
        ui::TableModel& m = window->window().model();
        while (m.canFetchMore({}))
            m.fetchMore({});
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, QStringLiteral("T_USERID")).trimmed();
        return out;
    }
    QString current() { return window->window().model().text(window->window().currentRow(), QStringLiteral("T_USERID")).trimmed(); }

    test::TempDir folder;
    test::RecordingMessageBoxes boxes;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TGardovaDB> module;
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
    EXPECT_EQ(boxes.last().text, u"Password is set to same as User ID!");
    EXPECT_TRUE(ids().contains(u"Mira"));
    EXPECT_EQ(current(), u"Mira");
    const auto stored = db::readOperatorPassword(module->database(), QStringLiteral("Mira"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(db::hashMatches(stored->hash, QStringLiteral("Mira"))) << "a new user's password is the id";

    // The same id again is refused and nothing is added.
    const int before = int(ids().size());
    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<SystemUserDialog&>(d).userIdEdit()->setText(QStringLiteral("Mira"));
        return int(QDialog::Accepted);
    });
    window->window().addRow();
    EXPECT_EQ(boxes.last().text, u"[Mira ] already exist in the list!");
    EXPECT_EQ(int(ids().size()), before);

    // Modify keeps the id and rewrites the rest.
    dialogs.steps.push_back([](QDialog& d) {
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
    EXPECT_TRUE(test::saveWindowShot(window->window(), QStringLiteral("gvclient-system-users.png")));

    // The built-in user stays; another is deleted after the question.
    window->window().setCurrentRow(int(ids().indexOf(QStringLiteral("Tavrin"))));
    window->window().deleteRow();
    EXPECT_EQ(boxes.last().text, u"Can not delete Tavrin user!");
    EXPECT_TRUE(ids().contains(u"Tavrin"));
    window->window().setCurrentRow(int(ids().indexOf(QStringLiteral("Mira"))));
    boxes.answerNext(true);
    window->window().deleteRow();
    EXPECT_FALSE(ids().contains(u"Mira"));
}

GV_ON_BOTH_ENGINES(SystemUserWindowTest);

}  // namespace
}  // namespace gv::client
