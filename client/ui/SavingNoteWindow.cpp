/*
 * Shows a small tool window with one centred line of text. Its title bar has no close buttons, and
 * the text is painted at once when it is shown.
 */
#include "client/ui/SavingNoteWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace gv::client {

SavingNoteWindow::SavingNoteWindow(QWidget* parent) :
    QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("SavingNote"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(160);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
}

void SavingNoteWindow::show(const QString& text)
{
    m_text->setText(text);
    QDialog::show();
    // repaint() paints right away instead of scheduling a paint, so the text appears even while
    // the event loop is busy.
    repaint();
}

void SavingNoteWindow::hide()
{
    QDialog::hide();
}

} // namespace gv::client
