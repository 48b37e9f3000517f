#pragma once

#include "client/MenuRights.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace gv::client {

// One check list of the menu-group editor: the items of one right column,
// a box per character.
struct RightCheckList {
    RightColumn column;
    QStringList items;  // captions in position order
};

// A page of the editor: "System", "Data", "Data 2", "Report", "Download",
// "Tools", "Server Application".
struct RightPage {
    QString title;
    std::vector<RightCheckList> lists;
};

// The pages of the "Edit Command Accessibility" editor, filled from the main
// menu (separators take no position). `captions` maps an item's path to the
// caption the window shows (translated); empty: the menu's own captions.
std::vector<RightPage> menuGroupPages(const std::function<QString(const QString& path)>& captions = {});

// The boxes of one list preset from a stored right string ("Y" checks).
std::vector<bool> checksFromRights(const QString& rights, int count);

// Every column's string from the boxes of every page.
MenuRightStrings rightsFromChecks(const std::vector<RightPage>& pages,
                                  const std::vector<std::vector<std::vector<bool>>>& checks);

}  // namespace gv::client
