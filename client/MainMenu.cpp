/*
 * Describes the main window's menu tree as slash-separated caption paths, built once: the top
 * menus, then every item that carries a right, then the items without one. menuChildren and
 * unavailable work only from these paths through parentOf, so a path counts as a menu exactly when
 * some other path's parent equals it. TWindowCatalogue maps paths to openers, and items with no
 * opener are the ones the operator is told are not available.
 */
#include "client/MainMenu.h"

#include "client/MenuRights.h"

#include <set>

namespace gv::client {
namespace {

const char* const kTopMenus[] = {"System", "Data", "Report", "Download", "Tools", "Help", "Quit"};
// Items without a right of their own, after the items that carry one.
const char* const kOtherItems[] = {
    "Data/Time Setting/Holiday Dates/Type I", "Data/Time Setting/Holiday Dates/Type II", "Report/Log File Viewer",
    "Help/Contents", "Help/About", "Quit/Log Out", "Quit/Exit",
};

// A path without '/' is a top menu and has the empty parent: "Report/Log File Viewer" gives
// "Report", and "Report" gives "".
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

}  // namespace

const QStringList& mainMenuPaths()
{
    // Built on the first call and kept, so the returned reference stays valid. The order is the
    // top menus, then menuItemRights in its order, then kOtherItems.
    static const QStringList paths = [] {
        QStringList out;
        for (const char* top : kTopMenus)
            out << QLatin1String(top);
        for (const MenuItemRight& item : menuItemRights())
            out << QLatin1String(item.path);
        for (const char* other : kOtherItems)
            out << QLatin1String(other);
        return out;
    }();
    return paths;
}

QStringList menuChildren(const QString& parent)
{
    QStringList out;
    // Scans every path and keeps menu order; a parent no path has gives an empty list.
    for (const QString& path : mainMenuPaths()) {
        if (parentOf(path) == parent)
            out << path;
    }
    return out;
}

QString menuCaption(const QString& path)
{
    // Without a slash, lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString menuShortcut(const QString& path)
{
    return path == u"Quit/Exit" ? QStringLiteral("Ctrl+X") : QString();
}

const std::vector<HotKeyAction>& hotKeyActions()
{
    static const std::vector<HotKeyAction> actions = {
        {"[F8] Acknowledge Alarm", "F8"},
        {"[F9] Locate Card Holder", "F9"},
        {"[F10] Reload Card to Memory", "F10"},
    };
    return actions;
}

const QStringList& toolBarButtons()
{
    static const QStringList buttons = {
        QStringLiteral("Help"),    QStringLiteral("About"),   QStringLiteral("Software Setting"),
        QStringLiteral("Controller"), QStringLiteral("Card User List"), QStringLiteral("[F9] Locate Card Holder"),
        QStringLiteral("[F10] Reload Card to Memory"), QStringLiteral("Daily"), QStringLiteral("Monthly"),
        QStringLiteral("Log Out"), QStringLiteral("Exit"), QStringLiteral("[F8] Acknowledge Alarm"),
    };
    return buttons;
}

void TWindowCatalogue::add(const QString& path, Opener opener)
{
    // Registering the same path again replaces the earlier opener.
    m_openers[path] = std::move(opener);
}

void TWindowCatalogue::addTargeted(const QString& path, TargetOpener opener)
{
    m_targeted[path] = std::move(opener);
}

bool TWindowCatalogue::openTargeted(const QString& path, const QString& target) const
{
    const auto it = m_targeted.find(path);
    // An entry registered with an empty function counts as missing, so the call returns false
    // rather than invoking it.
    if (it == m_targeted.end() || !it->second)
        return false;
    it->second(target);
    return true;
}

bool TWindowCatalogue::open(const QString& path) const
{
    const auto it = m_openers.find(path);
    if (it == m_openers.end() || !it->second)
        return false;
    it->second();
    return true;
}

// Paths that are some path's parent are menus and are skipped. A leaf is listed when it has no
// plain opener; a targeted opener alone does not count, because has looks only at m_openers.
QStringList TWindowCatalogue::unavailable() const
{
    std::set<QString> parents;
    for (const QString& path : mainMenuPaths())
        parents.insert(parentOf(path));
    QStringList out;
    for (const QString& path : mainMenuPaths()) {
        if (!parents.count(path) && !has(path))
            out << path;
    }
    return out;
}

QString TWindowCatalogue::notAvailableText(const QString& path)
{
    return QStringLiteral("\"%1\" is not available yet in this version.").arg(path);
}

}  // namespace gv::client
