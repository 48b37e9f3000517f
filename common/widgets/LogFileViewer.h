#pragma once

#include "common/LogFiles.h"
#include "common/widgets/ListWindow.h"

#include <optional>

class QListWidget;
class QPushButton;

namespace gv::ui {

// "Log File Viewer": the Log folder's files under a mask ("*.DBF"/"*.CSV");
// "&Refresh" (or a double-click) opens the selected file in the grid,
// "Export" writes it as CSV to the Export folder.
class LogFileViewer : public ListWindow {
    Q_OBJECT
public:
    LogFileViewer(const QString& logFolder, const QString& exportFolder, const WindowContext& ui,
                  QWidget* parent = nullptr);
    QListWidget* files() const { return m_files; }
    QString mask() const { return m_mask; }
    void toggleMask();
    bool openSelected();
    QString exportOpen();

private:
    void listFiles();

    TLogFiles m_logs;
    QString m_mask = QStringLiteral("*.DBF");
    QListWidget* m_files;
    QPushButton* m_maskButton;
    std::optional<dbf::Table> m_open;
    QString m_openName;
};

void openLogFileViewer(const QString& logFolder, const QString& exportFolder, const WindowContext& ui, QWidget* parent);

}  // namespace gv::ui
