/*
 * Runs rebuild jobs on one background thread. The loop sleeps on m_cv until a queued request,
 * setRunning, stop or a timeout wakes it, and while running each pass calls check, which runs at
 * most one job through runJob. runJob clears the abort flag, logs a start code and suspends bus
 * polling around the job. On success it marks the request finished and logs an end code, and on
 * failure it clears every request and shows the error in the panels. An exception that escapes
 * check ends the thread.
 */
#include "attendance/rebuild/RebuildWorker.h"

#include <chrono>

namespace gv::attendance::rebuild {

void recordRebuildTransaction(model::ITransactionLog& log, const QString& code, const QString& card)
{
    model::TransInput in;
    in.code = code;
    in.card = card;
    // Every rebuild entry carries the fixed workstation "Server" and the loopback address.
    in.workstation = QStringLiteral("Server");
    in.ipAddress = QStringLiteral("127.0.0.1");
    log.add(in);
}

RebuildWorker::RebuildWorker(RebuildRequests& requests, RebuildProgress& progress, IRebuildJobs& jobs,
                             IPollControl& polls, model::ITransactionLog& log, ErrorSink errorLog,
                             ErrorSink jobFailed)
    : m_requests(requests), m_progress(progress), m_jobs(jobs), m_polls(polls), m_log(log),
      m_errorLog(std::move(errorLog)), m_jobFailed(std::move(jobFailed))
{
    // The callback captures this, and the destructor clears it before stopping so that a later
    // request cannot call wake on this object.
    m_requests.setOnQueued([this] { wake(); });
}

RebuildWorker::~RebuildWorker()
{
    m_requests.setOnQueued({});
    stop();
}

void RebuildWorker::start()
{
    std::lock_guard lock(m_mutex);
    // start does nothing while a joinable thread exists. Once stop has joined the thread, start
    // can create a new one.
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_ended.store(false);
    m_thread = std::thread([this] { loop(); });
}

void RebuildWorker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Raising abort makes a running job return early, so the join below need not wait for the
    // whole job.
    m_requests.cancel();
    m_cv.notify_all();
    // The join is skipped when stop runs on the worker thread itself, because a thread cannot join
    // itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void RebuildWorker::setRunning(bool running)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
        m_woken = true;
    }
    m_cv.notify_all();
}

void RebuildWorker::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
}

bool RebuildWorker::cancel(const QString& userName)
{
    if (!m_requests.rebuildBusy())
        return false;
    // "Sw" is logged before the abort flag is raised.
    recordRebuildTransaction(m_log, QStringLiteral("Sw"), userName);
    m_requests.cancel();
    return true;
}

void RebuildWorker::loop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // running is copied before unlocking, so the wait below matches the pass just done.
        // m_woken is cleared before check, so a wake that arrives during check makes the next wait
        // return at once.
        const bool running = m_running;
        m_woken = false;
        if (running) {
            lock.unlock();
            try {
                check();
            } catch (const std::exception& e) {
                if (m_errorLog)
                    m_errorLog(QStringLiteral("Rebuild Thread Exception ! ") + QString::fromStdString(e.what()));
                lock.lock();
                // The lock is taken again because the code after the loop unlocks it.
                break;
            }
            lock.lock();
        }
        const auto wait = std::chrono::milliseconds(running ? CheckIntervalMs : IdleIntervalMs);
        m_cv.wait_for(lock, wait, [this] { return m_stop || m_woken; });
    }
    lock.unlock();
    // threadEnding runs on the worker thread, so the job connection is closed on the thread that
    // used it.
    m_jobs.threadEnding();
    m_ended.store(true);
}

template <class Job, class Finish>
void RebuildWorker::runJob(const char* startCode, const char* endCode, Job&& job, Finish&& finish)
{
    m_requests.clearAbort();
    recordRebuildTransaction(m_log, QLatin1String(startCode));
    try {
        // The suspension lives inside the try block, so polling resumes during unwinding, before
        // the handler runs.
        PollSuspension suspended(m_polls);
        job();
    } catch (const std::exception& e) {
        const QString message = QString::fromStdString(e.what());
        // clearAll drops both kinds of request, including the one that did not run, so a failing
        // job is not retried on every pass.
        m_requests.clearAll();
        m_progress.setAll(m_progress.tr(text::Ready));
        m_progress.set(1, m_progress.tr(text::Error));
        m_progress.set(2, message);
        if (m_jobFailed)
            m_jobFailed(message);
        return;
    }
    // A failed job is logged with its start code only and never gets an end code.
    finish();
    recordRebuildTransaction(m_log, QLatin1String(endCode));
}

void RebuildWorker::check()
{
    m_progress.setAll(m_progress.tr(text::Ready));
    const std::atomic<bool>& abort = m_requests.abortFlag();
    // Daily requests come first: when both kinds pend, the monthly one runs on a later pass, after
    // finishDaily.
    if (const std::optional<DailyRequest> daily = m_requests.pendingDaily()) {
        runJob("Ss", "St", [&] { m_jobs.runDaily(*daily, m_progress, abort); }, [&] { m_requests.finishDaily(); });
    } else if (const std::optional<QString> month = m_requests.pendingMonth()) {
        runJob("Su", "Sv", [&] { m_jobs.runMonthly(*month, m_progress, abort); }, [&] { m_requests.finishMonthly(); });
    }
}

}  // namespace gv::attendance::rebuild
