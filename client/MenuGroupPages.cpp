/*
 * Builds the pages of the group-rights editor from the rights table, and converts between stored
 * "Y"/"N" strings and check-box vectors. listOf takes one column's items, sorts them by position
 * and turns each path into a caption, so list index i is the box for character i+1.
 * rightsFromChecks walks pages and lists in the order menuGroupPages builds them, so `checks` must
 * be indexed [page][list][box] in that same order.
 */
#include "client/MenuGroupPages.h"

#include "client/MainMenu.h"

#include <algorithm>

namespace gv::client {
namespace {

RightCheckList listOf(RightColumn column, const std::function<QString(const QString&)>& captions)
{
    std::vector<MenuItemRight> items;
    for (const MenuItemRight& r : menuItemRights())
        if (r.column == column)
            items.push_back(r);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    RightCheckList list{column, {}};
    for (const MenuItemRight& r : items) {
        // Positions are dense; a gap would shift every later box.
        while (list.items.size() + 1 < r.position)
            list.items << QString();
        const QString path = QLatin1String(r.path);
        // An empty `captions` falls back to menuCaption.
        list.items << (captions ? captions(path) : menuCaption(path));
    }
    return list;
}

}  // namespace

std::vector<RightPage> menuGroupPages(const std::function<QString(const QString&)>& captions)
{
    using C = RightColumn;
    std::vector<RightPage> pages{
        {QStringLiteral("System"), {listOf(C::Menu1, captions), listOf(C::SubMenu1, captions)}},
        {QStringLiteral("Data"), {listOf(C::Menu2, captions)}},
        {QStringLiteral("Data 2"), {listOf(C::SubMenu2, captions)}},
        {QStringLiteral("Report"), {listOf(C::Menu3, captions), listOf(C::SubMenu3, captions)}},
        {QStringLiteral("Download"), {listOf(C::Menu4, captions)}},
        {QStringLiteral("Tools"), {listOf(C::Menu5, captions)}},
        {QStringLiteral("Server Application"), {{C::ServerMenu, serverMenuItems()}}},
    };
    return pages;
}

std::vector<bool> checksFromRights(const QString& rights, int count)
{
    // A negative count gives no boxes. A short string leaves the rest unchecked: "YNY" with count
    // 5 gives true, false, true, false, false.
    std::vector<bool> out(std::size_t(std::max(count, 0)), false);
    for (int i = 0; i < count && i < rights.size(); ++i)
        out[std::size_t(i)] = rights.at(i) == u'Y';
    return out;
}

MenuRightStrings rightsFromChecks(const std::vector<RightPage>& pages,
                                  const std::vector<std::vector<std::vector<bool>>>& checks)
{
    // Columns with no matching page or check list stay all "N".
    MenuRightStrings out = MenuRightStrings::none();
    for (std::size_t p = 0; p < pages.size() && p < checks.size(); ++p)
        for (std::size_t l = 0; l < pages[p].lists.size() && l < checks[p].size(); ++l) {
            const RightColumn c = pages[p].lists[l].column;
            // rightsString pads or cuts each string to the column's stored width.
            out[c] = rightsString(checks[p][l], MenuRightStrings::width(c));
        }
    return out;
}

}  // namespace gv::client
