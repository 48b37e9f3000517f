/*
 * Main window of the backup tool. Menus connect, disconnect and select a table. Two tab pages hold
 * the backup grid with Export and Close, and the restore grid with Import and Start. Connection,
 * selection and messages live in BackupSession. refreshState derives the enabled and visible flags
 * and the status panels from the session and the file model, and the handlers call it directly or
 * through closeTable. Selecting a table opens a db::Table over the session's database and shows
 * its character columns. Export and restore run the session's operation with a callback that
 * advances the status-bar progress.
 */
#include "backup/widgets/BackupWindow.h"

#include "backup/widgets/DbfFileModel.h"
#include "common/Dbf.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::backup::ui {

namespace {

// With 1200 rows the bar moves only at 500 and 1000, which keeps repaints from slowing the copy.
constexpr int ProgressStep = 500;  // rows between repaints of the bar

// Builds one tab: the grid takes all spare height, and the buttons sit right-aligned in a row
// beneath it; the layouts parent the widgets to the returned page.
QWidget* page(QTableView* grid, std::initializer_list<QPushButton*> buttons)
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
    return w;
}

}  // namespace

BackupWindow::BackupWindow(BackupSession& session, gv::ui::WindowContext ui, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_ui(std::move(ui))
{
    setWindowTitle(QStringLiteral("Backup & Restore Tool"));
    setObjectName(QStringLiteral("Tfrm_Main"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_connect = file->addAction(QStringLiteral("&Connect"), this, [this] { connectSource(); });
    m_disconnect = file->addAction(QStringLiteral("Disconnect"), this, [this] { disconnectSource(); });
    file->addSeparator();
    m_select = file->addMenu(QStringLiteral("Select.."));
    // One action per backupTables() entry, in list order, each capturing its index; the window
    // test relies on entry 5 being Card User.
    for (size_t i = 0; i < backupTables().size(); ++i)
        m_select->addAction(backupTables()[i].menuCaption, this, [this, i] { selectTable(static_cast<int>(i)); });
    menuBar()->addAction(QStringLiteral("&Exit"), this, [this] { close(); });

    // The backup grid has no model until a table is selected.
    m_backupGrid = gv::ui::makeGrid(nullptr, this);
    m_export = new QPushButton(QStringLiteral("Export"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportTable(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { closeTable(); });

    m_fileModel = new DbfFileModel(this);
    m_restoreGrid = gv::ui::makeGrid(m_fileModel, this);
    m_import = new QPushButton(QStringLiteral("Import"));
    m_start = new QPushButton(QStringLiteral("Start"));
    connect(m_import, &QPushButton::clicked, this, [this] { importFile(); });
    connect(m_start, &QPushButton::clicked, this, [this] { startRestore(); });

    m_pages = new QTabWidget;
    m_pages->addTab(page(m_backupGrid, {m_export, closeButton}), QStringLiteral("Backup"));
    m_pages->addTab(page(m_restoreGrid, {m_import, m_start}), QStringLiteral("Restore"));
    setCentralWidget(m_pages);

    // Four panels are created; refreshState writes panels 0 to 2.
    for (QLabel*& panel : m_status) {
        panel = new QLabel;
        panel->setMinimumWidth(120);
        statusBar()->addWidget(panel, 1);
    }
    m_progress = new QProgressBar;
    m_progress->setVisible(false);
    statusBar()->addPermanentWidget(m_progress, 1);

    resize(760, 480);
    refreshState();
}

BackupWindow::~BackupWindow()
{
    // Member destructors run before QMainWindow deletes its child widgets, so the grid is detached
    // here while m_tableModel still exists.
    m_backupGrid->setModel(nullptr);
}

QString BackupWindow::statusText(int panel) const
{
    return m_status[panel]->text();
}

void BackupWindow::refreshState()
{
    const bool connected = m_session.connected();
    m_connect->setEnabled(!connected);
    m_disconnect->setEnabled(connected);
    m_select->setEnabled(connected);
    // Export is shown only while a table is selected; Start and Import swap depending on whether a
    // backup file is open.
    m_export->setVisible(m_session.selected() != nullptr);
    m_status[0]->setText(m_session.connectionStatus());
    m_status[1]->setText(m_session.selected() ? m_session.selected()->statusText : QString());
    m_start->setVisible(!m_fileModel->path().isEmpty());
    m_import->setVisible(m_fileModel->path().isEmpty());
    m_status[2]->setText(QDir::toNativeSeparators(m_fileModel->path()));
}

void BackupWindow::connectSource()
{
    QInputDialog ask(this);
    ask.setWindowTitle(BackupSession::Title);
    ask.setLabelText(QStringLiteral("Please input Data source name"));
    // Offers the last source name, or the session's default when none has been used.
    ask.setTextValue(m_session.sourceName().isEmpty() ? BackupSession::DefaultSourceName : m_session.sourceName());
    if (m_ui.exec(ask) != QDialog::Accepted)
        return;
    // The table opened over the current database is dropped before the session connects again.
    closeTable();
    m_session.connect(ask.textValue().trimmed());
    refreshState();
}

void BackupWindow::disconnectSource()
{
    closeTable();
    m_session.disconnect();
    refreshState();
}

void BackupWindow::selectTable(int index)
{
    closeTable();
    // When select fails, closeTable has already refreshed the window.
    if (!m_session.select(index))
        return;
    try {
        const BackupTable& t = *m_session.selected();
        m_table = std::make_unique<db::Table>(*m_session.database(), t.table);
        // The table's order columns become its index fields, so the grid lists rows in that order.
        if (!t.order.isEmpty())
            m_table->setIndexFieldNames(t.order);
        m_table->open();
        std::vector<gv::ui::ModelColumn> columns;
        // Only character columns reach the grid, so binary columns such as the photo are not
        // shown.
        for (const db::ColumnDef& c : m_table->definition().columns)
            if (c.kind == db::ColumnKind::Char)
                columns.push_back({c.name, {}, 0, {}});
        m_tableModel = std::make_unique<gv::ui::TableModel>(*m_table, std::move(columns));
        m_backupGrid->setModel(m_tableModel.get());
    } catch (const db::DbError& e) {
        // A database error drops the partly built table and model before the message is shown.
        closeTable();
        m_ui.error(e.message());
    }
    refreshState();
}

void BackupWindow::closeTable()
{
    // Detaches the grid first, then the model, then the table, because each refers to the next.
    m_backupGrid->setModel(nullptr);
    m_tableModel.reset();
    m_table.reset();
    m_session.clearSelection();
    refreshState();
}

void BackupWindow::showProgress(int maximum)
{
    // max(1, …) keeps the range from being 0..0, which QProgressBar draws as a busy indicator; a
    // 0-row table shows an empty bar instead.
    m_progress->setRange(0, std::max(1, maximum));
    m_progress->setValue(0);
    m_progress->setVisible(true);
}

Progress BackupWindow::progressTo()
{
    // repaint() draws at once, since the copy runs without returning to the event loop. min()
    // clamps the value when more rows arrive than were counted.
    return [this](int done) {
        if (done % ProgressStep == 0) {
            m_progress->setValue(std::min(done, m_progress->maximum()));
            m_progress->repaint();
        }
    };
}

void BackupWindow::hideProgress()
{
    m_progress->setVisible(false);
}

void BackupWindow::exportTable()
{
    if (!m_session.selected())
        return;
    // When counting fails, rows stays 0 and the bar gets the range 0..1.
    int rows = 0;
    try {
        rows = countRows(*m_session.database(), m_session.selected()->table);
    } catch (const db::DbError&) {
        // The session reports it with the export.
    }
    showProgress(rows);
    m_session.exportSelected(progressTo());
    hideProgress();
    // Closing the table clears the selection, so Export is hidden once the export ends.
    closeTable();
}

void BackupWindow::importFile()
{
    m_fileModel->close();
    // The folder is created first so that the dialog can open inside it even before any backup
    // exists.
    QDir().mkpath(backupFolder(m_session.programFolder()));
    QFileDialog ask(this, QStringLiteral("Open Transaction File"), backupFolder(m_session.programFolder()),
                    QStringLiteral("dBASE files (*.dbf *.DBF)"));
    ask.setFileMode(QFileDialog::ExistingFile);
    ask.setOption(QFileDialog::DontUseNativeDialog);
    if (m_ui.exec(ask) != QDialog::Accepted)
        return;
    const QStringList chosen = ask.selectedFiles();
    // A dialog accepted without a file path shows a notice rather than opening anything.
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        m_ui.notice(QStringLiteral("No file selected !!"));
        return;
    }
    openBackupFile(chosen.first());
}

void BackupWindow::openBackupFile(const QString& path)
{
    try {
        m_fileModel->open(path);
    } catch (const dbf::DbfError& e) {
        m_ui.error(e.message());
    }
    refreshState();
}

void BackupWindow::startRestore()
{
    const QString file = m_fileModel->path();
    if (file.isEmpty())
        return;
    if (!m_session.connected())
        connectSource();
    // Closing the file model also empties path(), so the final refreshState shows Import again
    // instead of Start.
    m_fileModel->close();
    // The bar's maximum is the number of records in the backup file.
    showProgress(BackupSession::fileRows(file));
    m_session.restore(file, progressTo());
    hideProgress();
    refreshState();
}

}  // namespace gv::backup::ui
