#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace gv::client {

// The main window's whole menu tree, as paths of captions
// ("Data/Card Users/Card User List"): every top menu and item, parents
// before their children, siblings in menu order.
const QStringList& mainMenuPaths();
// The direct children of a path ("" for the top menus), in menu order.
QStringList menuChildren(const QString& parent);
// The last caption of a path.
QString menuCaption(const QString& path);
// The item's key sequence ("Ctrl+X"), empty when it has none.
QString menuShortcut(const QString& path);

// The main window's own actions beside the menus: hot keys and tool buttons.
struct HotKeyAction {
    const char* caption;  // "[F8] Acknowledge Alarm"
    const char* key;      // "F8"
};
const std::vector<HotKeyAction>& hotKeyActions();

// The tool bar, left to right: a menu item's button (by its tool-button name)
// or a hot-key action (by its caption).
const QStringList& toolBarButtons();

// What each menu item opens. Items nobody registered tell the operator that
// their window is not available yet.
class TWindowCatalogue {
public:
    using Opener = std::function<void()>;
    // Opens the item's window on one record (a controller, a door).
    using TargetOpener = std::function<void(const QString& target)>;

    void add(const QString& path, Opener opener);
    void addTargeted(const QString& path, TargetOpener opener);
    bool has(const QString& path) const { return m_openers.count(path) != 0; }
    // Runs the item's opener; false when it has none.
    bool open(const QString& path) const;
    // Runs the item's opener on the target; false when it has none.
    bool openTargeted(const QString& path, const QString& target) const;
    // Leaf items of the menu tree without a window.
    QStringList unavailable() const;

    static QString notAvailableText(const QString& path);

private:
    std::map<QString, Opener> m_openers;
    std::map<QString, TargetOpener> m_targeted;
};

}  // namespace gv::client
