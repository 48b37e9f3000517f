#pragma once

#include <QMainWindow>
#include <QString>

#include <map>

class QAction;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace gv {
class IMessageBoxes;
}

namespace gv::client {

class TWindowCatalogue;

// The client's main window (TGardovaMainForm): the menu tree, the tool bar,
// the list pages and the status bar. Menu items open what the catalogue
// holds for them; the rights of the logged-in user enable them.
class ClientMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Gardova CS Client");

    ClientMainWindow(const TWindowCatalogue& catalogue, IMessageBoxes& boxes, QWidget* parent = nullptr);

    // The action of a menu item or submenu by its path; null when unknown.
    QAction* menuAction(const QString& path) const;
    // A tool button's action by its name ("Software Setting", "[F8] Acknowledge Alarm").
    QAction* toolAction(const QString& name) const;
    QComboBox* beeperControl() const { return m_beeper; }
    QTabWidget* pages() const { return m_pages; }

    // Enables every menu item (before each log-in).
    void enableAllMenus();
    // Menu items by the user's rights; tool buttons copy their menu items.
    void applyRights(const std::map<QString, bool>& enabledItems);
    // Hot keys and their buttons work only while a user is logged in.
    void setLoggedIn(bool loggedIn);
    void setUserText(const QString& text);
    void setCompany(const QString& company);

Q_SIGNALS:
    // A hot key or its tool button: "[F8] Acknowledge Alarm" and so on.
    void hotKey(const QString& caption);

private:
    void buildMenus();
    void buildToolBar();
    void buildPages();
    void buildStatusBar();
    void openItem(const QString& path);

    const TWindowCatalogue& m_catalogue;
    IMessageBoxes& m_boxes;
    std::map<QString, QAction*> m_menuActions;
    std::map<QString, QAction*> m_toolActions;
    std::map<QString, QString> m_toolSource;  // tool button -> menu path
    QComboBox* m_beeper = nullptr;
    QTabWidget* m_pages = nullptr;
    QLabel* m_lastTransaction = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_freeSpace = nullptr;
    QLabel* m_user = nullptr;
};

}  // namespace gv::client
