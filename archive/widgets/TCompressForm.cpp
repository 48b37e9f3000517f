/*
 * Runs one CompressStep on a worker thread, started the first time the dialog is shown. Progress
 * reports from the worker are queued back to the dialog's thread, where they update the bottom
 * label and the bar. When the thread ends, stepFinished records the result, restores the cursor
 * and closes the dialog as Accepted or Rejected. While the step runs, Escape and close requests
 * are ignored.
 */
#include "archive/widgets/TCompressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

namespace gv::archive {

TCompressForm::TCompressForm(QWidget* parent, TZLBArchive::Translator translator) :
    QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
    m_translator(std::move(translator)),
    m_topMsg(new QLabel(this)),
    m_progress(new QProgressBar(this)),
    m_bottomMsg(new QLabel(this))
{
    setObjectName(QStringLiteral("TCompressForm"));
    // The title goes through the translator only when one is set.
    setWindowTitle(m_translator ? m_translator(QStringLiteral("Compress/Expand")) : QStringLiteral("Compress/Expand"));
    m_topMsg->setObjectName(QStringLiteral("TopMsg"));
    m_bottomMsg->setObjectName(QStringLiteral("BottomMsg"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_topMsg);
    layout->addWidget(m_progress);
    layout->addWidget(m_bottomMsg);
    setMinimumWidth(420);
}

TCompressForm::~TCompressForm()
{
    // Waits for the worker so the thread never outlives the form and its step.
    if (m_worker)
        m_worker->wait();
}

void TCompressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Guard so that showing the dialog again does not start a second step.
    if (!m_started)
        start();
}

void TCompressForm::reject()
{
    if (!m_running)
        QDialog::reject();
}

void TCompressForm::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TCompressForm::start()
{
    m_started = true;
    m_running = true;
    m_completed = false;
    m_error.clear();
    m_step = std::make_unique<CompressStep>(
        CompressJob { compressMode, workFolder, archiveName, memberName, targetText, expandFolder }, m_translator);
    m_topMsg->setText(m_step->topMessage());
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Called on the worker thread: the queued invoke copies message and percent and applies them
    // on the form's thread, where widgets may be touched.
    auto post = [this](const QString& message, int percent) {
        QMetaObject::invokeMethod(
            this,
            [this, message, percent] {
                m_bottomMsg->setText(message);
                m_progress->setValue(percent);
            },
            Qt::QueuedConnection);
    };
    // m_ok is atomic because the worker writes it and stepFinished reads it on another thread.
    m_worker.reset(QThread::create([this, post] { m_ok = m_step->run(post); }));
    // Queued, so stepFinished runs on the form's thread and not on the finishing worker.
    connect(m_worker.get(), &QThread::finished, this, &TCompressForm::stepFinished, Qt::QueuedConnection);
    m_worker->start();
}

void TCompressForm::stepFinished()
{
    // Makes sure the thread has fully ended before its result and the step are read.
    m_worker->wait();
    m_running = false;
    m_completed = m_ok;
    m_error = m_step->errorText();
    // On failure the error text replaces the last progress message; on success the bar shows 100.
    if (!m_completed)
        m_bottomMsg->setText(m_error);
    else
        m_progress->setValue(100);
    QApplication::restoreOverrideCursor();
    done(m_completed ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace gv::archive
