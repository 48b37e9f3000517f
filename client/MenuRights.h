#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <span>

namespace gv::client {

// The right-string columns of a menu-right group (CMENUCS).
enum class RightColumn { Menu1, Menu2, Menu3, Menu4, Menu5, SubMenu1, SubMenu2, SubMenu3, ServerMenu };

// A group's right strings, "Y" allowing the item at that position (from 1).
struct MenuRightStrings {
    static constexpr int MenuWidth = 20;     // T_MENU1..5 and T_SERVERMENU as saved
    static constexpr int SubMenuWidth = 50;  // T_SUBMENU1..3

    std::array<QString, 9> columns;  // by RightColumn

    QString& operator[](RightColumn c) { return columns[static_cast<std::size_t>(c)]; }
    const QString& operator[](RightColumn c) const { return columns[static_cast<std::size_t>(c)]; }
    // Every position refused: what a user whose group is missing gets.
    static MenuRightStrings none();
    // Every position allowed: the default group's seed.
    static MenuRightStrings all();
    static QString columnName(RightColumn c);  // "T_MENU1", "T_SUBMENU2", "T_SERVERMENU"
    static int width(RightColumn c);
};

// A right string as saved: "Y"/"N" per check box, cut or padded with "N" to the width.
QString rightsString(const std::vector<bool>& checked, int width);
QString padRights(const QString& rights, int width);

// A menu item that carries a right: its path of captions in the main menu
// ("Data/Card Users/Card User List") and where its character is.
struct MenuItemRight {
    const char* path;
    RightColumn column;
    int position;  // from 1
};

// Every item with a right, top menus first, in menu order. Items not listed
// (the Help and Quit menus, the holiday types under Holiday Dates) follow
// their rule in enabledMenuItems.
std::span<const MenuItemRight> menuItemRights();

// The enabled state of every menu item for a group's strings: listed items by
// their character, the holiday types as their parent, Help and Quit always.
std::map<QString, bool> enabledMenuItems(const MenuRightStrings& rights);

// A tool button and the menu item whose state it copies.
struct ToolButtonSource {
    const char* button;
    const char* menuPath;
};
std::span<const ToolButtonSource> toolButtonSources();
// The tool buttons' states after a log-in.
std::map<QString, bool> toolButtonStates(const std::map<QString, bool>& enabledItems);

// The server console's tools (T_SERVERMENU), in order.
QStringList serverMenuItems();

}  // namespace gv::client
