#pragma once

#include "client/monitor/MonitorInterfaces.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <map>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace gv {
class IMessageBoxes;
}

namespace gv::ui {
class RowsModel;
}

namespace gv::client {

class TWindowCatalogue;

// The list pages of the main window.
enum class MonitorPage {
    Online,
    Alarm,
    Feedback,
    Exception,
    Doors,
    Controllers,
    CardsInstalled,
    CardsExpired,
    CardsInactive,
};
inline constexpr int MonitorPageCount = 9;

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
    ui::RowsModel* model(MonitorPage page) const { return m_models[std::size_t(page)]; }
    QTableView* grid(MonitorPage page) const { return m_grids[std::size_t(page)]; }
    QWidget* pageWidget(MonitorPage page) const;
    QTabWidget* cardUserTabs() const { return m_cardTabs; }
    QLabel* cardUserTotal(CardUserList list) const { return m_cardTotals[std::size_t(list)]; }
    QLabel* lastTransactionLabel() const { return m_lastTransaction; }
    QLabel* clockLabel() const { return m_clock; }
    QLabel* freeSpaceLabel() const { return m_freeSpace; }
    QLabel* alarmPanel() const { return m_alarmPanel; }
    QPushButton* onlinePhotoButton() const { return m_photoButton; }
    QPushButton* logViewerButton() const { return m_logButton; }
    // Whether the menu item is enabled (by the user's rights).
    bool menuEnabled(const QString& path) const;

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
    QLabel* m_alarmPanel = nullptr;
    QPushButton* m_photoButton = nullptr;
    QPushButton* m_logButton = nullptr;
    QTabWidget* m_cardTabs = nullptr;
    std::array<ui::RowsModel*, MonitorPageCount> m_models{};
    std::array<QTableView*, MonitorPageCount> m_grids{};
    std::array<QLabel*, 3> m_cardTotals{};
};

}  // namespace gv::client
