/*
 * Holds the fixed table that ties each main-menu path to one character of a group's right strings,
 * and derives menu-item and tool-button states from those strings. The editor reads the same table
 * through menuItemRights. enabledMenuItems first sets every listed item from its character, then
 * copies parents into kFollowParent children, then forces kAlwaysEnabled on, and later steps
 * override earlier ones. toolButtonStates expects that map as input, because each button copies
 * one menu path. MenuRightStrings supplies column widths, the all-"N" and all-"Y" presets and the
 * column names.
 */
#include "client/MenuRights.h"

#include <array>

namespace gv::client {

namespace {

using C = RightColumn;

// Positions count from 1 within a column and must not repeat within it, since the editor places a
// box at each position. A position past the column's width (20, or 50 for sub-menus) is cut off
// when the string is saved, so a new item should take the next free position below that limit.
constexpr MenuItemRight kItems[] = {
    // System
    {"System/Device", C::Menu1, 1},
    {"System/Access Setting", C::Menu1, 2},
    {"System/Software Setting", C::Menu1, 3},
    {"System/Device/Site Setting", C::SubMenu1, 1},
    {"System/Device/Controller", C::SubMenu1, 2},
    {"System/Device/Door", C::SubMenu1, 3},
    {"System/Access Setting/Interlocking", C::SubMenu1, 4},
    {"System/Access Setting/Anti-Passback Zone Code", C::SubMenu1, 5},
    // Data
    {"Data/Time Setting", C::Menu2, 1},
    {"Data/Card Users", C::Menu2, 2},
    {"Data/Software User", C::Menu2, 3},
    {"Data/Door Setting", C::Menu2, 4},
    {"Data/Browse Time Attendance Transaction", C::Menu2, 5},
    {"Data/Auto Import Data", C::Menu2, 6},
    {"Data/Edit Time Attendance Transaction", C::Menu2, 7},
    {"Data/Floor Plan", C::Menu2, 8},
    {"Data/Time Setting/Time Set", C::SubMenu2, 1},
    {"Data/Time Setting/Time Zone", C::SubMenu2, 2},
    {"Data/Time Setting/Working Shift Hours", C::SubMenu2, 3},
    {"Data/Time Setting/Holiday Dates", C::SubMenu2, 4},
    {"Data/Card Users/Floor Zone", C::SubMenu2, 5},
    {"Data/Card Users/Department", C::SubMenu2, 6},
    {"Data/Card Users/Job Title", C::SubMenu2, 7},
    {"Data/Card Users/Door Accessibility", C::SubMenu2, 8},
    {"Data/Card Users/Floor Accessibility", C::SubMenu2, 9},
    {"Data/Card Users/Card User List", C::SubMenu2, 10},
    {"Data/Card Users/Leave Type", C::SubMenu2, 11},
    {"Data/Card Users/Leave Entry", C::SubMenu2, 12},
    {"Data/Software User/Command Accessibility", C::SubMenu2, 13},
    {"Data/Software User/Software User List", C::SubMenu2, 14},
    {"Data/Door Setting/Individual Door Setting", C::SubMenu2, 15},
    {"Data/Door Setting/Global Door Setting", C::SubMenu2, 16},
    {"Data/Browse Time Attendance Transaction/Daily", C::SubMenu2, 17},
    {"Data/Browse Time Attendance Transaction/Monthly", C::SubMenu2, 18},
    // Report
    {"Report/Software Data", C::Menu3, 1},
    {"Report/Time Attendance Transaction", C::Menu3, 2},
    {"Report/Log Transaction", C::Menu3, 3},
    {"Report/Open Saved Report", C::Menu3, 4},
    {"Report/Software Data/Time Set", C::SubMenu3, 1},
    {"Report/Software Data/Time Zone", C::SubMenu3, 2},
    {"Report/Software Data/Holiday I", C::SubMenu3, 3},
    {"Report/Software Data/Holiday II", C::SubMenu3, 4},
    {"Report/Software Data/Department", C::SubMenu3, 5},
    {"Report/Software Data/Job Title", C::SubMenu3, 6},
    {"Report/Software Data/Floor Zone", C::SubMenu3, 7},
    {"Report/Software Data/Floor Accessibility", C::SubMenu3, 8},
    {"Report/Software Data/Door Accessibility", C::SubMenu3, 9},
    {"Report/Software Data/Card User List", C::SubMenu3, 10},
    {"Report/Software Data/Controller", C::SubMenu3, 11},
    {"Report/Software Data/Individual Door Setting", C::SubMenu3, 12},
    {"Report/Software Data/Global Door Setting", C::SubMenu3, 13},
    {"Report/Software Data/Leave Type", C::SubMenu3, 14},
    {"Report/Software Data/Leave Transaction", C::SubMenu3, 15},
    {"Report/Software Data/Working Shift Hours", C::SubMenu3, 16},
    {"Report/Software Data/User Door Accessibility", C::SubMenu3, 17},
    {"Report/Software Data/Card User Shift List", C::SubMenu3, 18},
    {"Report/Time Attendance Transaction/Daily", C::SubMenu3, 19},
    {"Report/Time Attendance Transaction/Monthly", C::SubMenu3, 20},
    {"Report/Time Attendance Transaction/Late Comer By Staff", C::SubMenu3, 21},
    {"Report/Time Attendance Transaction/Number Of Late Comer By Department", C::SubMenu3, 22},
    {"Report/Time Attendance Transaction/Percentage Of Late Comer By Department", C::SubMenu3, 23},
    // Download
    {"Download/Reload Settings to Controller", C::Menu4, 1},
    {"Download/Update Card List in Controller", C::Menu4, 2},
    {"Download/Security On", C::Menu4, 3},
    {"Download/Security Off", C::Menu4, 4},
    {"Download/Pulse Door Open", C::Menu4, 5},
    // Tools
    {"Tools/Change Password", C::Menu5, 1},
    {"Tools/Change Pin", C::Menu5, 2},
};

// Items without a right of their own.
constexpr std::pair<const char*, const char*> kFollowParent[] = {
    {"Data/Time Setting/Holiday Dates/Type I", "Data/Time Setting/Holiday Dates"},
    {"Data/Time Setting/Holiday Dates/Type II", "Data/Time Setting/Holiday Dates"},
    // The daily files' viewer goes with the access-log report.
    {"Report/Log File Viewer", "Report/Log Transaction"},
};
// Applied last in enabledMenuItems, so these paths stay enabled whatever the right strings say.
constexpr const char* kAlwaysEnabled[] = {"Help",      "Help/Contents", "Help/About",
                                          "Quit",      "Quit/Log Out",  "Quit/Exit"};

// Any menuPath missing from the enabled map leaves its button off.
constexpr ToolButtonSource kButtons[] = {
    {"Software Setting", "System/Software Setting"},
    {"Controller", "System/Device/Controller"},
    {"Card User List", "Data/Card Users/Card User List"},
    {"Daily", "Data/Browse Time Attendance Transaction/Daily"},
    {"Monthly", "Data/Browse Time Attendance Transaction/Monthly"},
    {"Help", "Help/Contents"},
    {"About", "Help/About"},
    {"Log Out", "Quit/Log Out"},
    {"Exit", "Quit/Exit"},
};

// The order sets the positions: entry i is the box, and so the character, at position i+1 of
// T_SERVERMENU.
constexpr const char* kServerMenu[] = {"Purge Data (Transactions)",        "Transaction Log Viewer",
                                       "Purge Data (Time Attendance)",     "Clear Daily Time Attendance File",
                                       "View Daily Time Attendance File",  "Auto Rebuild Time Attendance",
                                       "Backup And Restore",               "Restrict Connection"};

}  // namespace

int MenuRightStrings::width(RightColumn c)
{
    // Only the three sub-menu columns use the wider width; T_SERVERMENU shares the menu width.
    return c == C::SubMenu1 || c == C::SubMenu2 || c == C::SubMenu3 ? SubMenuWidth : MenuWidth;
}

MenuRightStrings MenuRightStrings::none()
{
    MenuRightStrings s;
    // This relies on `columns` being indexed in RightColumn's declaration order, 0 through 8.
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        s.columns[i] = QString(width(static_cast<RightColumn>(i)), u'N');
    return s;
}

MenuRightStrings MenuRightStrings::all()
{
    MenuRightStrings s;
    for (std::size_t i = 0; i < s.columns.size(); ++i)
        s.columns[i] = QString(width(static_cast<RightColumn>(i)), u'Y');
    return s;
}

QString MenuRightStrings::columnName(RightColumn c)
{
    switch (c) {
    case C::Menu1:
    case C::Menu2:
    case C::Menu3:
    case C::Menu4:
    // The index is taken relative to the first of the group: Menu3 gives 2-0+1 = 3, "T_MENU3".
    // SubMenu2 gives 6-5+1 = 2, "T_SUBMENU2".
    case C::Menu5: return QStringLiteral("T_MENU%1").arg(static_cast<int>(c) - static_cast<int>(C::Menu1) + 1);
    case C::SubMenu1:
    case C::SubMenu2:
    case C::SubMenu3:
        return QStringLiteral("T_SUBMENU%1").arg(static_cast<int>(c) - static_cast<int>(C::SubMenu1) + 1);
    case C::ServerMenu: return QStringLiteral("T_SERVERMENU");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QString padRights(const QString& rights, int width)
{
    // With truncation on, "YY" at width 5 becomes "YYNNN", and a 22-character string at width 20
    // keeps its first 20.
    return rights.leftJustified(width, u'N', true);
}

QString rightsString(const std::vector<bool>& checked, int width)
{
    QString s;
    for (bool c : checked)
        s += c ? u'Y' : u'N';
    return padRights(s, width);
}

std::span<const MenuItemRight> menuItemRights()
{
    return kItems;
}

std::map<QString, bool> enabledMenuItems(const MenuRightStrings& rights)
{
    std::map<QString, bool> out;
    for (const MenuItemRight& item : kItems) {
        const QString& s = rights[item.column];
        // A stored string shorter than the position disables the item: position 3 against "YN" is
        // false, because the size check fails before at(2) is read.
        out[QLatin1String(item.path)] = item.position <= s.size() && s.at(item.position - 1) == u'Y';
    }
    for (const auto& [child, parent] : kFollowParent)
        out[QLatin1String(child)] = out.at(QLatin1String(parent));
    for (const char* path : kAlwaysEnabled)
        out[QLatin1String(path)] = true;
    return out;
}

std::span<const ToolButtonSource> toolButtonSources()
{
    return kButtons;
}

std::map<QString, bool> toolButtonStates(const std::map<QString, bool>& enabledItems)
{
    std::map<QString, bool> out;
    for (const ToolButtonSource& b : kButtons) {
        const auto it = enabledItems.find(QLatin1String(b.menuPath));
        // A button whose path is absent from the map is treated as disabled rather than inserting
        // an entry.
        out[QLatin1String(b.button)] = it != enabledItems.end() && it->second;
    }
    return out;
}

QStringList serverMenuItems()
{
    QStringList out;
    for (const char* s : kServerMenu)
        out << QLatin1String(s);
    return out;
}

}  // namespace gv::client
