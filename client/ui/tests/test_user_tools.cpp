// The rights groups, password change and pin change windows over their rules.
#include "client/ui/ChangePasswordDialog.h"
#include "client/ui/ChangePinWindow.h"
#include "client/ui/MenuGroupWindow.h"
#include "client/ui/OpenProgressWindow.h"

#include "client/MenuRights.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Passwords.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace gv::client {
namespace {

// Returns the index of the first page titled title, or -1 when none matches, so the tests find a
// page without relying on page order.
int indexOfPage(const std::vector<RightPage>& pages, const QString& title)
{
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].title == title)
            return int(i);
    return -1;
}

// Checks the pages against the item tables: nine columns over seven pages, each listed once with
// one box per position. It also checks that ticked boxes become Y/N strings that enabledMenuItems
// reads back.
TEST(MenuGroupPages, EveryRightItemHasOneBoxAndTheBoxesRoundTrip)
{
    const std::vector<RightPage> pages = menuGroupPages();
    ASSERT_EQ(pages.size(), 7u);
    // Each column appears once and lists as many boxes as it has items.
    std::map<RightColumn, int> count;
    // A column's expected box count is its highest item position, so positions are taken to run
    // from 1 without gaps. The server menu column is counted from serverMenuItems instead.
    for (const MenuItemRight& r : menuItemRights())
        count[r.column] = std::max(count[r.column], r.position);
    count[RightColumn::ServerMenu] = int(serverMenuItems().size());
    std::map<RightColumn, int> seen;
    for (const RightPage& p : pages)
        for (const RightCheckList& l : p.lists) {
            // The post-increment yields the earlier count, so a second list of the same column
            // shows up as 1.
            EXPECT_EQ(seen[l.column]++, 0) << MenuRightStrings::columnName(l.column).toStdString();
            EXPECT_EQ(int(l.items.size()), count[l.column]) << MenuRightStrings::columnName(l.column).toStdString();
            EXPECT_FALSE(l.items.contains(QString())) << "no gap in the positions";
        }
    EXPECT_EQ(seen.size(), 9u);

    // Only "Security On" ticked on the Download page: that item alone of the
    // Download menu is enabled for the group.
    std::vector<std::vector<std::vector<bool>>> checks;
    // Builds an all-false grid shaped like the pages: one vector per page, one per list, one bool
    // per item.
    for (const RightPage& p : pages) {
        std::vector<std::vector<bool>> lists;
        for (const RightCheckList& l : p.lists)
            lists.emplace_back(std::size_t(l.items.size()), false);
        checks.push_back(std::move(lists));
    }
    const int download = indexOfPage(pages, QStringLiteral("Download"));
    ASSERT_GE(download, 0);
    const auto& items = pages[std::size_t(download)].lists[0].items;
    checks[std::size_t(download)][0][std::size_t(items.indexOf(QStringLiteral("Security On")))] = true;
    const MenuRightStrings rights = rightsFromChecks(pages, checks);
    // Security On is the third Download item, so Menu4 reads NNY, filled with N to its 20
    // positions. The untouched 50-position SubMenu2 is all N.
    EXPECT_EQ(rights[RightColumn::Menu4], QStringLiteral("NNYNN").leftJustified(20, u'N'));
    EXPECT_EQ(rights[RightColumn::SubMenu2], QString(50, u'N'));
    const auto enabled = enabledMenuItems(rights);
    EXPECT_TRUE(enabled.at(QStringLiteral("Download/Security On")));
    EXPECT_FALSE(enabled.at(QStringLiteral("Download/Security Off")));
    EXPECT_FALSE(enabled.at(QStringLiteral("Download/Reload Settings to Controller")));

    // Stored strings preset the boxes; a short string leaves the rest unticked.
    EXPECT_EQ(checksFromRights(QStringLiteral("YNY"), 5), (std::vector<bool>{true, false, true, false, false}));
}

class UserToolsTest : public test::GardovaDBTest {
protected:
    // All tables are opened after the base setup, unless the base setup skipped the test.
    void SetUp() override
    {
        test::GardovaDBTest::SetUp();
        if (IsSkipped())
            return;
        module->openAllTables();
    }
    // Windows built with this context show their message boxes through boxes and open their
    // dialogs through the scripted dialogs.
    ui::WindowContext context() { return ui::WindowContext(boxes, "Gardova Client", dialogs); }
    // Empty when no box has been shown, so comparisons work before the first box.
    QString lastBox() const { return boxes.shown().empty() ? QString() : boxes.shown().back().text; }

    // Fetches every row first, because rowCount counts only rows already fetched, then returns the
    // trimmed texts of the column.
    static QStringList keys(ui::TableModel& m, const QString& column)
    {
        while (m.canFetchMore({}))
            m.fetchMore({});
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, column).trimmed();
        return out;
    }

    // Each pushed step receives the next dialog that opens and returns its result code.
    gv::test::ScriptedDialogs dialogs;
};

TEST_P(UserToolsTest, CommandAccessibilityAddsEditsAndGuardsTheDefaultGroup)
{
    MenuGroupWindow groups(*module, context());
    ui::ListEditorWindow& w = groups.window();
    ASSERT_EQ(keys(w.model(), "T_NAME"), QStringList{"00"});

    // Add group 3 with only "Security On" of the Download page.
    dialogs.steps.push_back([](QDialog& d) {
        auto& g = dynamic_cast<MenuGroupDialog&>(d);
        EXPECT_FALSE(g.numberEdit()->isReadOnly());
        g.numberEdit()->setValue(3);
        g.descriptionEdit()->setText(QStringLiteral("Guards"));
        const int download = [&] {
            for (int i = 0; i < g.pages()->count(); ++i)
                if (g.pages()->tabText(i) == u"Download")
                    return i;
            return -1;
        }();
        QListWidget* list = g.checkList(download, 0);
        EXPECT_TRUE(list != nullptr);
        // With no list found the step rejects, so the test fails on the expectations instead of
        // using a null list.
        if (!list)
            return int(QDialog::Rejected);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == u"Security On")
                list->item(i)->setCheckState(Qt::Checked);
        g.pages()->setCurrentIndex(download);
        g.show();
        EXPECT_TRUE(gv::test::saveWindowShot(g, QStringLiteral("gvclient-command-accessibility.png")));
        return int(QDialog::Accepted);
    });
    w.addRow();
    // Group 3 is listed as "03".
    EXPECT_EQ(keys(w.model(), "T_NAME"), (QStringList{"00", "03"}));
    TMenuGroups rules(*module, boxes);
    // The stored strings are read back through the rules object, apart from the window, and
    // compared after trimming.
    auto stored = rules.rightsOf(3);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)[RightColumn::Menu4].trimmed(), QStringLiteral("NNYNN").leftJustified(20, u'N'));
    EXPECT_EQ((*stored)[RightColumn::SubMenu1].trimmed(), QString(50, u'N'));

    // The same number again is refused.
    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<MenuGroupDialog&>(d).numberEdit()->setValue(3);
        return int(QDialog::Accepted);
    });
    w.addRow();
    EXPECT_EQ(lastBox(), "3 already exist in the list!");

    // Group 0 is refused before any editor opens.
    const int opened = int(dialogs.opened.size());
    w.setCurrentRow(0);
    w.modifyRow();
    EXPECT_EQ(lastBox(), "The default setting is not allowed to be change !");
    EXPECT_EQ(int(dialogs.opened.size()), opened);
    w.deleteRow();
    EXPECT_EQ(lastBox(), "The default setting is not allowed to be deleted !");

    // Modifying group 3: the boxes come preset; Check All then saves every right.
    w.setCurrentRow(1);
    // On modify the number is read-only. The Download list comes preset from the stored NNY: item
    // 2 ticked, item 0 not. Check All then ticks every box before the dialog is accepted.
    dialogs.steps.push_back([](QDialog& d) {
        auto& g = dynamic_cast<MenuGroupDialog&>(d);
        EXPECT_TRUE(g.numberEdit()->isReadOnly());
        bool presetSeen = false;
        for (int p = 0; p < g.pages()->count(); ++p)
            if (QListWidget* l = g.checkList(p, 0); l && g.pages()->tabText(p) == u"Download")
                presetSeen = l->item(2)->checkState() == Qt::Checked && l->item(0)->checkState() == Qt::Unchecked;
        EXPECT_TRUE(presetSeen);
        g.setAllChecked(true);
        return int(QDialog::Accepted);
    });
    w.modifyRow();
    stored = rules.rightsOf(3);
    ASSERT_TRUE(stored.has_value());
    // All five Download positions are now Y with the rest of the 20 still N, and the server menu
    // has one Y per server item.
    EXPECT_EQ((*stored)[RightColumn::Menu4].trimmed(), QStringLiteral("YYYYY").leftJustified(20, u'N'));
    EXPECT_EQ((*stored)[RightColumn::ServerMenu].trimmed(),
              QString(serverMenuItems().size(), u'Y').leftJustified(20, u'N'));

    // Answers the delete confirmation with yes.
    boxes.answerNext(true);
    w.setCurrentRow(1);
    w.deleteRow();
    EXPECT_EQ(keys(w.model(), "T_NAME"), QStringList{"00"});
}

TEST_P(UserToolsTest, ChangePasswordStepsThroughAndKeepsTheOldOneOnAMismatch)
{
    // Gives operator Tavrin the password Ridara to start from.
    ASSERT_TRUE(db::setOperatorPassword(module->database(), "Tavrin", "Ridara", {}));
    TPasswordChange change(*module, "Tavrin", boxes);
    ChangePasswordDialog d(change);
    // Types into the single field and moves to the next step, as the user would.
    const auto enter = [&](const QString& text) {
        d.passwordEdit()->setText(text);
        d.advance();
    };
    EXPECT_EQ(d.stepBox()->title(), "Current Password");
    EXPECT_EQ(d.passwordEdit()->echoMode(), QLineEdit::Password);
    // A wrong current password shows a box, clears the field and keeps the step.
    enter("wrong");
    EXPECT_EQ(lastBox(), "Invalid Password !!!");
    EXPECT_TRUE(d.passwordEdit()->text().isEmpty());
    EXPECT_EQ(d.stepBox()->title(), "Current Password");
    enter("Ridara");
    EXPECT_EQ(d.stepBox()->title(), "New Password");
    enter("Kestrel");
    EXPECT_EQ(d.stepBox()->title(), "Verfiy Password");
    d.show();
    EXPECT_TRUE(gv::test::saveWindowShot(d, QStringLiteral("gvclient-change-password.png")));
    // A verification that differs goes back to the New Password step. The stored password is
    // unchanged and the dialog is not accepted.
    enter("Kestrl");
    EXPECT_EQ(lastBox(), "Password Verification Fail !");
    EXPECT_EQ(d.stepBox()->title(), "New Password");
    EXPECT_TRUE(db::verifyOperatorPassword(module->database(), "Tavrin", "Ridara", {}));
    EXPECT_EQ(d.result(), int(QDialog::Rejected));

    // A matching new and verify pair accepts the dialog. The new password then verifies and the
    // old one no longer does.
    enter("Kestrel");
    enter("Kestrel");
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(lastBox(), "Password Changed!\r\nFor now on, Please use the newly assigned password");
    EXPECT_TRUE(db::verifyOperatorPassword(module->database(), "Tavrin", "Kestrel", {}));
    EXPECT_FALSE(db::verifyOperatorPassword(module->database(), "Tavrin", "Ridara", {}));
}

TEST_P(UserToolsTest, ChangePinStoresZerosForBlanksAndHandsTheLinesToTheSendDataRun)
{
    {
        // With no card users the window refuses to open and says so.
        ChangePinWindow none(*module, context(), {});
        EXPECT_FALSE(none.canOpen());
        EXPECT_EQ(lastBox(), "No Card User Defined!");
    }
    addRow(ClientTable::User, {{"T_CARDNO", "100001"}, {"T_STAFFN", "Ines Varga"}, {"T_ACCESS", "01"}});
    addRow(ClientTable::Controller, {{"T_NAME", "Lobby"}, {"T_BUSNO", "1"}, {"T_ADDR", "3"}});
    // The controller table is opened again after the add.
    module->openTable(ClientTable::Controller);

    QList<QStringList> sent;
    // Collects each list of lines handed to the send-data run.
    ChangePinWindow pins(*module, context(), [&](const QStringList& lines) { sent << lines; });
    ASSERT_TRUE(pins.canOpen());
    ui::ListEditorWindow& w = pins.window();
    // Only Modify is offered, so this window never adds or deletes users.
    EXPECT_EQ(w.button("&Add"), nullptr);
    EXPECT_EQ(w.button("&Delete"), nullptr);
    EXPECT_NE(w.button("&Modify"), nullptr);
    ASSERT_EQ(keys(w.model(), "T_CARDNO"), QStringList{"100001"});

    dialogs.steps.push_back([](QDialog& d) {
        auto& p = dynamic_cast<ChangePinDialog&>(d);
        // "4 2" is stored as "4020": the blank becomes 0 and the pin is filled with zeros to four
        // digits.
        p.pinEdit()->setText(QStringLiteral("4 2"));
        return int(QDialog::Accepted);
    });
    // Answers the send question with yes.
    boxes.answerNext(true);
    w.setCurrentRow(0);
    w.modifyRow();
    db::Table& users = module->table(ClientTable::User);
    ASSERT_TRUE(users.findKey({"100001"}));
    EXPECT_EQ(users.fieldText("T_PIN"), "4020");
    ASSERT_EQ(sent.size(), 1);
    // The line is the controller name filled to 12 characters ("Lobby" plus 7 blanks), bus "01",
    // address "03", card "100001" and pin "4020".
    EXPECT_EQ(sent[0], QStringList{"Lobby       0103100001" "4020"});
    w.show();
    EXPECT_TRUE(gv::test::saveWindowShot(w, QStringLiteral("gvclient-change-pin.png")));

    // "No" to the question saves the pin and sends nothing.
    dialogs.steps.push_back([](QDialog& d) {
        dynamic_cast<ChangePinDialog&>(d).pinEdit()->setText(QStringLiteral("9"));
        return int(QDialog::Accepted);
    });
    // With no to the question, "9" is still stored as "9000", but nothing more is sent.
    boxes.answerNext(false);
    w.modifyRow();
    ASSERT_TRUE(users.findKey({"100001"}));
    EXPECT_EQ(users.fieldText("T_PIN"), "9000");
    EXPECT_EQ(sent.size(), 1);
}

GV_ON_BOTH_ENGINES(UserToolsTest);

}  // namespace
}  // namespace gv::client

namespace gv::client {
namespace {

// The table open shows its steps in the window and hides it at the end.
class OpenProgressTest : public test::GardovaDBTest {};

// Records the label and bar value at each change of the bar during the open. Afterwards the window
// has the loading title and is hidden, at least five steps were shown, and each step after the
// first has a label and a higher value than the one before.
TEST_P(OpenProgressTest, TheWindowFollowsEveryStepOfTheOpen)
{
    OpenProgressWindow w;
    std::vector<std::pair<QString, int>> shown;  // label and bar at each repaint of a step
    QObject::connect(w.bar(), &QProgressBar::valueChanged,
                     [&](int v) { shown.emplace_back(w.stepLabel()->text(), v); });
    module->openAllTables(&w);
    EXPECT_EQ(w.windowTitle(), TGardovaDB::LoadingTitle);
    EXPECT_FALSE(w.isVisible());
    ASSERT_GE(shown.size(), 5u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].first.isEmpty());
        EXPECT_GT(shown[i].second, shown[i - 1].second);
    }
}

GV_ON_BOTH_ENGINES(OpenProgressTest);

}  // namespace
}  // namespace gv::client
