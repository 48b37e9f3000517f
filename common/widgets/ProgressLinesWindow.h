#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace gv::ui {

// A window that lists progress lines while a long action runs, with "Close".
class ProgressLinesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressLinesWindow(const QString& title, QWidget* parent = nullptr);
    void addLine(const QString& line);
    QStringList lines() const;

private:
    QListWidget* m_lines;
};

}  // namespace gv::ui
