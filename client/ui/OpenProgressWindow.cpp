/*
 * Reports a long open in a small dialog through the IOpenProgress calls begin, step and end, in
 * that order. Each call repaints at once rather than waiting for the event loop.
 */
#include "client/ui/OpenProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace gv::client {

// The customize and title hints give a title bar without a close button.
OpenProgressWindow::OpenProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_label(new QLabel(this)),
      m_bar(new QProgressBar(this))
{
    m_bar->setRange(0, 100);
    m_label->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
}

void OpenProgressWindow::begin(const QString& title)
{
    setWindowTitle(title);
    m_label->clear();
    m_bar->setValue(0);
    show();
    repaint();
}

// position is a percentage on the bar's 0 to 100 range.
void OpenProgressWindow::step(const QString& label, int position)
{
    m_label->setText(label);
    m_bar->setValue(position);
    repaint();
}

void OpenProgressWindow::end()
{
    hide();
}

}  // namespace gv::client
