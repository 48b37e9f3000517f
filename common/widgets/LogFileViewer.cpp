/*
 * Lists the log folder's files above the inherited grid; a button labelled with the current mask
 * switches the mask and lists the files again. Opening a file puts its headers and rows into the
 * inherited RowsModel and keeps the opened table and its name, which exportOpen needs. A failed
 * open leaves the earlier file and the grid as they were.
 */
#include "common/widgets/LogFileViewer.h"

#include "common/widgets/RowsModel.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::ui {

LogFileViewer::LogFileViewer(const QString& logFolder, const QString& exportFolder, const WindowContext& ui,
                             QWidget* parent)
    : ListWindow(QStringLiteral("Log File Viewer"), {}, ui, parent), m_logs(logFolder, exportFolder),
      m_files(new QListWidget(this)), m_maskButton(nullptr)
{
    m_files->setProperty("tag", 99);
    m_files->setMaximumHeight(120);
    topArea()->addWidget(m_files);
    // The button's text is the mask itself and changes on each toggle.
    m_maskButton = addAction(m_mask, [this] { toggleMask(); });
    m_maskButton->setProperty("tag", 99);
    addAction(QStringLiteral("&Refresh"), [this] { openSelected(); });
    addAction(QStringLiteral("Export"), [this] { exportOpen(); });
    connect(m_files, &QListWidget::itemDoubleClicked, this, [this] { openSelected(); });
    listFiles();
}

void LogFileViewer::listFiles()
{
    m_files->clear();
    m_files->addItems(m_logs.list(m_mask));
}

void LogFileViewer::toggleMask()
{
    m_mask = TLogFiles::toggleMask(m_mask);
    m_maskButton->setText(m_mask);
    listFiles();
}

bool LogFileViewer::openSelected()
{
    QListWidgetItem* item = m_files->currentItem();
    if (!item) {
        error(TLogFiles::NoFileSelected);
        return false;
    }
    try {
        // Everything is read before any member is replaced, so a DbfError leaves the earlier file
        // open and shown.
        LogFileContents c = m_logs.open(item->text());
        model()->setHeaders(c.headers);
        model()->setRows(std::move(c.rows));
        m_open = std::move(c.table);
        m_openName = item->text();
        return true;
    } catch (const dbf::DbfError& e) {
        error(e.message());
        return false;
    }
}

QString LogFileViewer::exportOpen()
{
    // Export needs a file that was opened, not only one selected in the list.
    if (!m_open) {
        error(TLogFiles::NoFileSelected);
        return {};
    }
    try {
        const QString path = m_logs.exportCsv(*m_open, m_openName);
        notice(QDir::toNativeSeparators(path));
        return path;
    } catch (const std::exception& e) {
        // The exception text is read in the local 8-bit encoding.
        error(QString::fromLocal8Bit(e.what()));
        return {};
    }
}

void openLogFileViewer(const QString& logFolder, const QString& exportFolder, const WindowContext& ui, QWidget* parent)
{
    LogFileViewer w(logFolder, exportFolder, ui, parent);
    // The viewer lives only while the context's exec runs.
    ui.exec(w);
}

}  // namespace gv::ui
