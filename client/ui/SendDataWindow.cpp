/*
 * Shows a modal progress window while a TSendData run executes on a separate thread.
 * PostedProgress turns every progress callback into a queued call, so the labels and bar change
 * only on the window's thread. run() installs that sink and starts the worker. It then waits in
 * exec() until the worker posts its report, which stores it and accepts. After that it joins the
 * thread, detaches the sink and drops stale calls before reporting errors. Cancel and Escape ask
 * for confirmation and cancel the run only while it is still going.
 */
#include "client/ui/SendDataWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

namespace gv::client {

namespace {

// Progress reaches the window from the run's thread through its event queue.
class PostedProgress final : public download::ISendProgress {
public:
    PostedProgress(QObject* target, download::ISendProgress& window, std::function<void()> doors)
        : m_target(target), m_window(window), m_doors(std::move(doors)) {}
    // The text is captured by value, so it stays valid after the caller's string is gone.
    void topLine(const QString& t) override { post([this, t] { m_window.topLine(t); }); }
    void bottomLine(const QString& t) override { post([this, t] { m_window.bottomLine(t); }); }
    void progress(int p) override { post([this, p] { m_window.progress(p); }); }
    void doorsChanged() override { post(m_doors); }

private:
    // QueuedConnection runs f later on the target's thread, from its event loop, never on the
    // calling worker thread.
    void post(std::function<void()> f) { QMetaObject::invokeMethod(m_target, std::move(f), Qt::QueuedConnection); }
    QObject* m_target;
    download::ISendProgress& m_window;
    std::function<void()> m_doors;
};

}  // namespace

TSendDataForm::TSendDataForm(download::ISendChannel& channel, const IClock& clock, IMessageBoxes& boxes,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_run(channel, clock),
      m_boxes(boxes), m_top(new QLabel(this)), m_bottom(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Send Data"));
    setModal(true);
    m_top->setMinimumWidth(420);
    m_bar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_top);
    layout->addWidget(m_bar);
    layout->addWidget(m_bottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { askCancel(); });
}

TSendDataForm::~TSendDataForm() = default;

void TSendDataForm::topLine(const QString& text)
{
    m_top->setText(text);
}

void TSendDataForm::bottomLine(const QString& text)
{
    m_bottom->setText(text);
}

void TSendDataForm::progress(int percent)
{
    m_bar->setValue(percent);
}

void TSendDataForm::askCancel()
{
    // After the completion call sets m_running false, Cancel does nothing and asks nothing.
    if (m_running && m_boxes.ask(Title, QStringLiteral("Confirm Abort This Operation ?")))
        m_run.cancel();
}

// Escape and the close button do not close the window; only the worker's completion call accepts
// it.
void TSendDataForm::reject()
{
    askCancel();
}

bool TSendDataForm::run(const download::SendJob& job)
{
    // Lives on this stack frame, which lasts through exec() and join(), so the worker's callbacks
    // never outlive it.
    PostedProgress posted(this, *this, [this] { doorsChangedOnRun(); });
    m_run.setProgress(&posted);
    m_top->clear();
    m_bottom->clear();
    m_bar->setValue(0);
    m_running = true;
    // The job is copied into the thread, so the caller's object may change or go away while the
    // run continues.
    std::thread worker([this, job] {
        download::SendReport report = m_run.run(job);
        QMetaObject::invokeMethod(
            this,
            [this, report] {
                m_report = report;
                // Cleared before accept() so that later Cancel clicks no longer ask.
                m_running = false;
                accept();
            },
            Qt::QueuedConnection);
    });
    // Returns when the queued completion call runs accept().
    exec();
    // The worker has already posted its result by now, so the join only waits for the thread to
    // return.
    worker.join();
    // posted is destroyed when run() returns, so the run must not keep a pointer to it.
    m_run.setProgress(nullptr);
    // Whatever the worker posted after the window closed is dropped with it.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    if (m_report.serverSilent)
        m_boxes.error(Title, QStringLiteral("The server did not answer: the operation stopped."));
    const QString failures = download::failureSummary(m_report);
    if (!failures.isEmpty())
        m_boxes.notice(Title, failures);
    // Failures listed in the notice still count as success; only a cancel or a silent server
    // returns false.
    return !m_report.cancelled && !m_report.serverSilent;
}

}  // namespace gv::client
