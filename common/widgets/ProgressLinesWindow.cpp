/*
 * Builds a closeable window with one list of progress lines; addLine appends a line and scrolls to
 * it, and lines() returns the texts in the order they were added.
 */
#include "common/widgets/ProgressLinesWindow.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace gv::ui {

ProgressLinesWindow::ProgressLinesWindow(const QString& title, QWidget* parent)
    : QDialog(parent), m_lines(new QListWidget(this))
{
    setWindowTitle(title);
    m_lines->setProperty("tag", 99);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it rejects the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lines);
    layout->addWidget(buttons);
    resize(520, 320);
}

void ProgressLinesWindow::addLine(const QString& line)
{
    m_lines->addItem(line);
    // Scrolling keeps the newest line in view as lines arrive.
    m_lines->scrollToBottom();
}

QStringList ProgressLinesWindow::lines() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i)
        out << m_lines->item(i)->text();
    return out;
}

}  // namespace gv::ui
