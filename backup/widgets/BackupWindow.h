#pragma once

#include "backup/BackupSession.h"
#include "common/widgets/WindowContext.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace gv::db {
class Table;
}

namespace gv::ui {
class TableModel;
}

namespace gv::backup::ui {

class DbfFileModel;

// "Backup & Restore Tool": the "Backup" page exports the table chosen in
// File > Select..; the "Restore" page imports a backup file and restores it.
// Every rule is BackupSession's; this window shows its state.
class BackupWindow : public QMainWindow {
    Q_OBJECT
public:
    BackupWindow(BackupSession& session, gv::ui::WindowContext ui, QWidget* parent = nullptr);
    ~BackupWindow() override;

    // The menu and button handlers, public so that tests drive them.
    void connectSource();  // asks the data source name
    void disconnectSource();
    void selectTable(int index);
    void exportTable();
    void closeTable();
    void importFile();  // asks the file
    void openBackupFile(const QString& path);
    void startRestore();

    QAction* connectAction() const { return m_connect; }
    QAction* disconnectAction() const { return m_disconnect; }
    QMenu* selectMenu() const { return m_select; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* startButton() const { return m_start; }
    QTabWidget* pages() const { return m_pages; }
    QTableView* backupGrid() const { return m_backupGrid; }
    QTableView* restoreGrid() const { return m_restoreGrid; }
    QString statusText(int panel) const;

private:
    void showProgress(int maximum);
    Progress progressTo();
    void hideProgress();
    void refreshState();

    BackupSession& m_session;
    gv::ui::WindowContext m_ui;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<gv::ui::TableModel> m_tableModel;
    DbfFileModel* m_fileModel = nullptr;
    QAction* m_connect = nullptr;
    QAction* m_disconnect = nullptr;
    QMenu* m_select = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableView* m_backupGrid = nullptr;
    QTableView* m_restoreGrid = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_status[4] = {};
    QProgressBar* m_progress = nullptr;
};

}  // namespace gv::backup::ui
