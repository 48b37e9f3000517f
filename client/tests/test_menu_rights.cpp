// Menu rights: a group's strings decide which menu items and tool buttons are enabled.
#include "client/MenuRights.h"

#include <gtest/gtest.h>

#include <set>

namespace gv::client {
namespace {

// Allows everything, then sets one column.
MenuRightStrings allBut(RightColumn column, const QString& value)
{
    // Start from full rights so that only the changed column can refuse items.
    MenuRightStrings r = MenuRightStrings::all();
    r[column] = value;
    return r;
}

TEST(MenuRights, OneColumnsStringDecidesItsItemsAndNoOthers)
{
    const struct {
        const char* name;
        RightColumn column;
        QString rights;
        std::vector<const char*> disabled;  // every other item stays enabled
    } cases[] = {
        {"no download rights", RightColumn::Menu4, "NNNNN",
         {"Download/Reload Settings to Controller", "Download/Update Card List in Controller", "Download/Security On",
          "Download/Security Off", "Download/Pulse Door Open"}},
        {"a short string refuses the positions it lacks", RightColumn::Menu5, "Y", {"Tools/Change Pin"}},
        {"an empty string refuses the whole menu", RightColumn::Menu1, "",
         {"System/Device", "System/Access Setting", "System/Software Setting"}},
        {"the second position of the System sub-menus", RightColumn::SubMenu1, "YNYYY", {"System/Device/Controller"}},
        {"positions count over the sub-menus of Data in menu order", RightColumn::SubMenu2,
         "YYYNYYYYYNYYYYYYYN",
         {"Data/Time Setting/Holiday Dates", "Data/Time Setting/Holiday Dates/Type I",
          "Data/Time Setting/Holiday Dates/Type II", "Data/Card Users/Card User List",
          "Data/Browse Time Attendance Transaction/Monthly"}},
        {"report positions run on from the software data reports", RightColumn::SubMenu3,
         QString(18, u'Y') + QStringLiteral("YNYYN"),
         {"Report/Time Attendance Transaction/Monthly",
          "Report/Time Attendance Transaction/Percentage Of Late Comer By Department"}},
        {"the log file viewer goes with the log transaction report", RightColumn::Menu3, "YYNY",
         {"Report/Log Transaction", "Report/Log File Viewer"}},
        {"lower case is not a right", RightColumn::Menu2, "yYYYYYYY", {"Data/Time Setting"}},
    };
    for (const auto& c : cases) {
        const auto enabled = enabledMenuItems(allBut(c.column, c.rights));
        std::set<QString> expectOff;
        for (const char* d : c.disabled)
            expectOff.insert(QLatin1String(d));
        for (const auto& [item, on] : enabled)
            EXPECT_EQ(on, !expectOff.count(item)) << c.name << ": " << item.toStdString();
        for (const QString& d : expectOff)
            EXPECT_TRUE(enabled.count(d)) << c.name << ": no item " << d.toStdString();
    }
}

TEST(MenuRights, NoRightsLeaveOnlyHelpAndQuit)
{
    // With no rights only the Help and Quit items stay on, listed here in the map's key order.
    const auto enabled = enabledMenuItems(MenuRightStrings::none());
    QStringList on;
    for (const auto& [item, state] : enabled)
        if (state)
            on << item;
    EXPECT_EQ(on, (QStringList{"Help", "Help/About", "Help/Contents", "Quit", "Quit/Exit", "Quit/Log Out"}));
    // Every item with a right is at a position of its column's width.
    for (const MenuItemRight& item : menuItemRights()) {
        EXPECT_GE(item.position, 1) << item.path;
        EXPECT_LE(item.position, MenuRightStrings::width(item.column)) << item.path;
    }
}

TEST(MenuRights, ToolButtonsCopyOnlyTheirOwnMenuItems)
{
    const struct {
        const char* name;
        MenuRightStrings rights;
        std::vector<const char*> off;
    } cases[] = {
        {"all rights", MenuRightStrings::all(), {}},
        {"no download rights", allBut(RightColumn::Menu4, "NNNNN"), {}},
        {"no software setting", allBut(RightColumn::Menu1, "YYN"), {"Software Setting"}},
        {"no controller list", allBut(RightColumn::SubMenu1, "YN"), {"Controller"}},
        {"card users and monthly refused",
         allBut(RightColumn::SubMenu2, QString(17, u'Y').append(u'N').replace(9, 1, u'N')),
         {"Card User List", "Monthly"}},
        {"nothing", MenuRightStrings::none(),
         {"Software Setting", "Controller", "Card User List", "Daily", "Monthly"}},
    };
    for (const auto& c : cases) {
        // There are nine buttons, each mirroring one menu item's state. A Download refusal
        // disables none of them.
        const auto buttons = toolButtonStates(enabledMenuItems(c.rights));
        ASSERT_EQ(buttons.size(), 9u) << c.name;
        std::set<QString> off;
        for (const char* b : c.off)
            off.insert(QLatin1String(b));
        for (const auto& [button, on] : buttons)
            EXPECT_EQ(on, !off.count(button)) << c.name << ": " << button.toStdString();
    }
}

TEST(MenuRights, SavedStringsArePaddedWithNToTheirWidth)
{
    const struct {
        std::vector<bool> checks;
        int width;
        const char* expected;
    } cases[] = {
        {{true, false, true}, 5, "YNYNN"},
        {{}, 3, "NNN"},
        {std::vector<bool>(22, true), 20, "YYYYYYYYYYYYYYYYYYYY"},
    };
    // Each check becomes 'Y' or 'N', padded with 'N' up to the width. An empty list gives all 'N',
    // and 22 checks are cut to 20.
    for (const auto& c : cases)
        EXPECT_EQ(rightsString(c.checks, c.width), QLatin1String(c.expected));
    EXPECT_EQ(MenuRightStrings::width(RightColumn::Menu3), 20);
    EXPECT_EQ(MenuRightStrings::width(RightColumn::SubMenu2), 50);
    EXPECT_EQ(MenuRightStrings::width(RightColumn::ServerMenu), 20);
    // padRights fills the remainder with 'N': "YY" at width 50 gains 48.
    EXPECT_EQ(padRights("YY", 50), "YY" + QString(48, u'N'));
    EXPECT_EQ(MenuRightStrings::columnName(RightColumn::SubMenu3), "T_SUBMENU3");
    EXPECT_EQ(MenuRightStrings::columnName(RightColumn::Menu1), "T_MENU1");
    EXPECT_EQ(serverMenuItems().size(), 8);
}

}  // namespace
}  // namespace gv::client
