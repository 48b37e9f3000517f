/*
 * Runs a TCardCacheReload from the window's first show. start() gives a delay, after which
 * loadBatch loads BatchRows rows and reschedules itself through zero-delay timers, so the event
 * loop can paint between batches. Closing by title bar or Escape is refused until finishReload has
 * called finish() and set m_finished.
 */
#include "client/ui/ReloadCardMemoryWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace gv::client {

ReloadCardMemoryWindow::ReloadCardMemoryWindow(TGardovaDB& module, ICardCacheLink& link, QWidget* parent)
    : QDialog(parent),
      m_reload(module, link),
      m_label(new QLabel(QStringLiteral("Loading card holders into memory ..."), this)),
      m_bar(new QProgressBar(this))
{
    setWindowTitle(Caption);
    // Removes the title bar's close button.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    // The range stays 0 to 1 until the first batch reports the total.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setMinimumWidth(360);
}

void ReloadCardMemoryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A later show, for example after a hide, does not start a second reload.
    if (m_started)
        return;
    m_started = true;
    // start() gives the wait, in milliseconds, before the first batch.
    const int wait = m_reload.start();
    QTimer::singleShot(wait, this, &ReloadCardMemoryWindow::loadBatch);
}

void ReloadCardMemoryWindow::closeEvent(QCloseEvent* event)
{
    // The window closes itself when the cache is loaded.
    if (!m_finished)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ReloadCardMemoryWindow::reject()
{
    if (m_finished)
        QDialog::reject();
}

void ReloadCardMemoryWindow::loadBatch()
{
    bool more = false;
    try {
        more = m_reload.loadSome(BatchRows);
    } catch (...) {
        // The window and the busy value go; the error box tells the rest.
        finishReload();
        throw;
    }
    // The maximum is at least 1, because a 0 to 0 range makes QProgressBar show a busy indicator
    // when the total is 0.
    m_bar->setRange(0, std::max(m_reload.total(), 1));
    m_bar->setValue(m_reload.loaded());
    if (more)
        QTimer::singleShot(0, this, &ReloadCardMemoryWindow::loadBatch);
    else
        finishReload();
}

void ReloadCardMemoryWindow::finishReload()
{
    m_reload.finish();
    // Set before accept() so that later close and Escape requests go through.
    m_finished = true;
    accept();
}

}  // namespace gv::client
