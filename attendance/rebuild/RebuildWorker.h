#pragma once

#include "attendance/rebuild/PollControl.h"
#include "attendance/rebuild/RebuildJobs.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "attendance/rebuild/RebuildRequests.h"
#include "common/model/TransactionLog.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace gv::attendance::rebuild {

// Records a system transaction of the rebuild ("Ss", "Sw", "Si" ...) as the
// server records its own: source address "127.0.0.1", computer "Server".
void recordRebuildTransaction(model::ITransactionLog& log, const QString& code, const QString& card = QString());

// The server's attendance rebuild worker: one thread that, while the server
// is running, checks the requests every 300 ms (at once when a request
// arrives) and runs at most one job per check, a daily job before a monthly
// one. Polling is suspended for the job and resumed after it, also after an
// error. A failed job clears both requests and shows "Error" and its message.
class RebuildWorker {
public:
    // Told a line for "ERROR.LOG" when an exception escapes a check (the
    // thread then ends), and the message of a failed job (for the operator).
    using ErrorSink = std::function<void(const QString&)>;

    RebuildWorker(RebuildRequests& requests, RebuildProgress& progress, IRebuildJobs& jobs, IPollControl& polls,
                  model::ITransactionLog& log, ErrorSink errorLog = {}, ErrorSink jobFailed = {});
    ~RebuildWorker();  // stops the thread
    RebuildWorker(const RebuildWorker&) = delete;
    RebuildWorker& operator=(const RebuildWorker&) = delete;

    void start();
    // Stops the thread promptly; a running job is asked to abort first.
    void stop();
    // The server's running state (after log-on until log-out): checks run only then.
    void setRunning(bool running);
    // Checks at once instead of at the next 300 ms step.
    void wake();
    bool threadEnded() const { return m_ended.load(); }

    // "&Cancel" (after the operator confirmed): records "Sw" with the user's
    // name and aborts the running job. False when no job was pending.
    bool cancel(const QString& userName);

    // One check, on the calling thread (the worker runs it; tests call it).
    void check();

    static constexpr int CheckIntervalMs = 300;
    static constexpr int IdleIntervalMs = 1000;

private:
    template <class Job, class Finish>
    void runJob(const char* startCode, const char* endCode, Job&& job, Finish&& finish);
    void loop();

    RebuildRequests& m_requests;
    RebuildProgress& m_progress;
    IRebuildJobs& m_jobs;
    IPollControl& m_polls;
    model::ITransactionLog& m_log;
    ErrorSink m_errorLog;
    ErrorSink m_jobFailed;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_running = false;
    bool m_woken = false;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

}  // namespace gv::attendance::rebuild
