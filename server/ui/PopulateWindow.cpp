/*
 * Shows a PopulateProgress in a small dialog. Each changed signal rereads the shared state into a
 * text label, a day label and a progress bar. The finished signal accepts the dialog, which ends a
 * running exec loop.
 */
#include "server/ui/PopulateWindow.h"

#include "server/ui/PopulateProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace gv::ui {

PopulateWindow::PopulateWindow(PopulateProgress& progress, Translator tr, QWidget* parent)
    : QDialog(parent), m_progress(progress), m_tr(std::move(tr)), m_text(new QLabel(this)), m_day(new QLabel(this)),
      m_bar(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Generating Report ...."));
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setProperty("tag", 99);  // translated as a message
    m_day->setObjectName(QStringLiteral("day"));
    m_day->setProperty("tag", 99);  // a date, not a caption
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_day);
    layout->addWidget(m_bar);
    resize(360, 120);
    connect(&progress, &PopulateProgress::changed, this, &PopulateWindow::refresh);
    connect(&progress, &PopulateProgress::finished, this, &QDialog::accept);
    // Reads the state once at construction, since the populate may have started before the window
    // connected.
    refresh();
}

void PopulateWindow::refresh()
{
    const PopulateProgress::State s = m_progress.state();
    // The text goes through the translator only when one is set and the text is not empty.
    m_text->setText(m_tr && !s.text.isEmpty() ? m_tr(s.text) : s.text);
    m_day->setText(s.day);
    // The maximum is at least 1 because an empty day list would otherwise give a 0..0 range, which
    // Qt draws as a busy indicator.
    m_bar->setRange(0, std::max(s.maximum, 1));
    m_bar->setValue(s.value);
}

}  // namespace gv::ui
