// The client's main window shell: the menu tree, rights on menus and tool
// buttons, items without a window yet, and the hot keys.
#include "client/MainMenu.h"
#include "client/MenuRights.h"
#include "client/ui/ClientMainWindow.h"
#include "testsupport/RecordingMessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace gv::client {
namespace {

// The catalogue maps menu paths to the actions that open windows. Tests that register entries must
// call add before make(), because make() builds the window over the catalogue as it stands at that
// moment.
class MainWindowTest : public ::testing::Test {
protected:
    TWindowCatalogue catalogue;
    test::RecordingMessageBoxes boxes;
    std::unique_ptr<ClientMainWindow> window;

    void make() { window = std::make_unique<ClientMainWindow>(catalogue, boxes); }
};

TEST_F(MainWindowTest, EveryItemOfTheTreeIsInTheMenusInOrder)
{
    make();
    const QList<QAction*> tops = window->menuBar()->actions();
    QStringList captions;
    for (QAction* a : tops)
        captions << a->text();
    // The top-level menus must appear exactly in this order, with Quit last.
    EXPECT_EQ(captions, (QStringList{"System", "Data", "Report", "Download", "Tools", "Help", "Quit"}));
    // Every path in the menu tree must have an action; a failure prints the path that is missing.
    for (const QString& path : mainMenuPaths())
        EXPECT_NE(window->menuAction(path), nullptr) << path.toStdString();

    // Submenus keep the order of their rights positions.
    QAction* cardUsers = window->menuAction(QStringLiteral("Data/Card Users"));
    ASSERT_NE(cardUsers->menu(), nullptr);
    QStringList items;
    for (QAction* a : cardUsers->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Floor Zone", "Department", "Job Title", "Door Accessibility", "Floor Accessibility",
                                  "Card User List", "Leave Type", "Leave Entry"}));
    QAction* holidays = window->menuAction(QStringLiteral("Data/Time Setting/Holiday Dates"));
    ASSERT_NE(holidays->menu(), nullptr);
    // "Holiday Dates" is itself a submenu with two items inside "Time Setting". It is not a
    // window.
    EXPECT_EQ(holidays->menu()->actions().size(), 2);
    EXPECT_EQ(window->menuAction(QStringLiteral("Quit/Exit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
}

TEST_F(MainWindowTest, RightsDisableMenuItemsAndToolButtonsCopyOnlyTheirOwnItems)
{
    make();
    MenuRightStrings rights = MenuRightStrings::all();
    // Sets every Menu4 position to N, which disables all items under Download. The Download
    // top-level entry itself stays enabled.
    rights[RightColumn::Menu4] = padRights(QStringLiteral("NNNNN"), MenuRightStrings::MenuWidth);
    // The third Menu1 position is N, so "System/Software Setting" is disabled, and so is its tool
    // button.
    rights[RightColumn::Menu1] = padRights(QStringLiteral("YYN"), MenuRightStrings::MenuWidth);  // no Software Setting
    // Nine Y and then an N: the tenth SubMenu2 position turns off "Card User List" alone.
    // "Department" and the other card-user items stay enabled.
    rights[RightColumn::SubMenu2] = padRights(QString(9, u'Y') + u'N', MenuRightStrings::SubMenuWidth);
    window->applyRights(enabledMenuItems(rights));

    for (const QString& path : menuChildren(QStringLiteral("Download")))
        EXPECT_FALSE(window->menuAction(path)->isEnabled()) << path.toStdString();
    EXPECT_TRUE(window->menuAction(QStringLiteral("Download"))->isEnabled());
    EXPECT_FALSE(window->menuAction(QStringLiteral("System/Software Setting"))->isEnabled());
    EXPECT_FALSE(window->toolAction(QStringLiteral("Software Setting"))->isEnabled());
    EXPECT_FALSE(window->menuAction(QStringLiteral("Data/Card Users/Card User List"))->isEnabled());
    EXPECT_FALSE(window->toolAction(QStringLiteral("Card User List"))->isEnabled());
    EXPECT_TRUE(window->menuAction(QStringLiteral("Data/Card Users/Department"))->isEnabled());
    // Tool buttons tied to items whose rights are unchanged, such as Controller and Exit, keep
    // their enabled state.
    EXPECT_TRUE(window->toolAction(QStringLiteral("Controller"))->isEnabled());
    EXPECT_TRUE(window->toolAction(QStringLiteral("Exit"))->isEnabled());

    // Before the next log-in everything is enabled again.
    window->enableAllMenus();
    EXPECT_TRUE(window->menuAction(QStringLiteral("Download/Pulse Door Open"))->isEnabled());
    EXPECT_TRUE(window->toolAction(QStringLiteral("Software Setting"))->isEnabled());
}

TEST_F(MainWindowTest, ItemsOpenTheirWindowOrSayItIsNotAvailable)
{
    int opened = 0;
    // Both the tool button and the menu item run this same registered callback, so triggering each
    // once makes opened reach 2.
    catalogue.add(QStringLiteral("System/Software Setting"), [&] { ++opened; });
    make();
    window->toolAction(QStringLiteral("Software Setting"))->trigger();
    window->menuAction(QStringLiteral("System/Software Setting"))->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(boxes.shown().empty());

    // This path has no entry in the catalogue. Triggering it shows a single box with
    // notAvailableText for the path instead of opening a window.
    window->menuAction(QStringLiteral("Report/Log Transaction"))->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, TWindowCatalogue::notAvailableText(QStringLiteral("Report/Log Transaction")));

    // unavailable() lists the window items that have no catalogue entry. Registered paths are left
    // out, and so are submenus such as "Data/Card Users".
    const QStringList missing = catalogue.unavailable();
    EXPECT_FALSE(missing.contains(QStringLiteral("System/Software Setting")));
    EXPECT_TRUE(missing.contains(QStringLiteral("Quit/Exit")));
    EXPECT_FALSE(missing.contains(QStringLiteral("Data/Card Users"))) << "submenus are not windows";
}

TEST_F(MainWindowTest, HotKeysWorkOnlyWhileLoggedIn)
{
    make();
    QStringList pressed;
    // Each hot key emits hotKey with the text of its tool action. The test collects these texts in
    // the order they arrive.
    QObject::connect(window.get(), &ClientMainWindow::hotKey, [&](const QString& k) { pressed << k; });
    QAction* ack = window->toolAction(QStringLiteral("[F8] Acknowledge Alarm"));
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->shortcut(), QKeySequence(Qt::Key_F8));
    // Hot-key actions stay disabled until setLoggedIn(true) is called.
    EXPECT_FALSE(ack->isEnabled());
    window->setLoggedIn(true);
    ack->trigger();
    window->toolAction(QStringLiteral("[F10] Reload Card to Memory"))->trigger();
    EXPECT_EQ(pressed, (QStringList{"[F8] Acknowledge Alarm", "[F10] Reload Card to Memory"}));
    // The beeper combo box must offer four entries.
    EXPECT_EQ(window->beeperControl()->count(), 4);
}

TEST_F(MainWindowTest, CaptionCarriesTheCompanyAndThePictureIsSaved)
{
    make();
    window->setCompany(QStringLiteral("Harbour Works"));
    window->setUserText(QStringLiteral("User : [Tavrin]"));
    // The caption is the product name followed by the company in square brackets.
    EXPECT_EQ(window->windowTitle(), u"Gardova CS Client [Harbour Works]");
    window->show();
    QApplication::processEvents();
    // GV_ARTIFACT_DIR names the output folder at build time. mkpath creates it if it is missing,
    // so the grabbed picture can be saved there.
    const QDir dir(QStringLiteral(GV_ARTIFACT_DIR));
    QDir().mkpath(dir.path());
    EXPECT_TRUE(window->grab().save(dir.filePath(QStringLiteral("gvclient-main-shell.png"))));
}

}  // namespace
}  // namespace gv::client
