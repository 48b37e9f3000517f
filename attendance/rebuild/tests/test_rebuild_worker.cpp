/*
 * Tests the rebuild request queue and the worker that runs daily and monthly rebuild jobs, using
 * fakes that record what the worker does. RecordingLog collects transaction codes under a mutex
 * and lets a test block until a code appears. Trace is shared by FakePolls and FakeJobs, so one
 * string comparison checks the order of polling and job events together. WorkerTest wires every
 * fake into one RebuildWorker, whose error callback appends to jobErrors; the worker is driven
 * either synchronously through check() or on its own thread through start(), setRunning() and
 * stop().
 */
#include "attendance/rebuild/RebuildWorker.h"
#include "attendance/tests/QStringPrinter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace gv::attendance::rebuild::test {

namespace {

// add() can run on the worker thread while the test reads, so every access to codes and last goes
// through mutex.
struct RecordingLog final : model::ITransactionLog {
    void add(const model::TransInput& in) override
    {
        std::lock_guard lock(mutex);
        codes << in.code;
        last = in;
        // Wakes any waitFor() call so the test thread sees the new code without polling.
        changed.notify_all();
    }
    // Runs the callback inline on the caller's thread with no extra locking.
    void withBuilderLocked(const std::function<void()>& fn) override { fn(); }

    QStringList recorded()
    {
        std::lock_guard lock(mutex);
        return codes;
    }
    // Bounded wait until the code has been recorded.
    bool waitFor(const QString& code)
    {
        std::unique_lock lock(mutex);
        // The predicate is checked again after each wake-up, so a code recorded before the wait
        // began returns true at once. After ten seconds the call returns false, and the ASSERT
        // fails instead of hanging.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return codes.contains(code); });
    }

    std::mutex mutex;
    std::condition_variable changed;
    QStringList codes;
    // Copy of the latest input; tests read its ipAddress, workstation and card.
    model::TransInput last;
};

// Logs suspend/resume as "S"/"R" and the jobs they bracket as "D"/"M".
struct Trace {
    std::mutex mutex;
    QString events;
    void add(QChar c)
    {
        std::lock_guard lock(mutex);
        events += c;
    }
    QString text()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

struct FakePolls final : IPollControl {
    explicit FakePolls(Trace& t) : trace(t) {}
    void suspend() override { trace.add(u'S'); }
    void resume() override { trace.add(u'R'); }
    Trace& trace;
};

struct FakeJobs final : IRebuildJobs {
    explicit FakeJobs(Trace& t) : trace(t) {}
    // Records 'D' and the request before throwing, so a failed job still appears in the trace.
    void runDaily(const DailyRequest& r, RebuildProgress&, const std::atomic<bool>&) override
    {
        trace.add(u'D');
        daily = r;
        if (fail)
            throw std::runtime_error("disk on fire");
    }
    void runMonthly(const QString& m, RebuildProgress&, const std::atomic<bool>&) override
    {
        trace.add(u'M');
        month = m;
    }
    Trace& trace;
    bool fail = false;
    DailyRequest daily;
    QString month;
};

class WorkerTest : public ::testing::Test {
protected:
    Trace trace;
    RebuildRequests requests;
    RebuildProgress progress;
    FakeJobs jobs{trace};
    FakePolls polls{trace};
    RecordingLog log;
    QStringList jobErrors;
    // Declared last, so every object it refers to is built before it and destroyed after it. The
    // empty braces pass a default-constructed value for that parameter.
    RebuildWorker worker{requests, progress, jobs, polls, log, {}, [this](const QString& m) { jobErrors << m; }};
};

}  // namespace

// With mode 1 the request maps to InAndOutReader. While a daily request is pending, a second one
// is refused and the first is kept. Each entry of bad must be refused with a message: a
// seven-digit date, 30 February, mode 2, a non-digit and a negative mode. Month 13 is ignored.
TEST(RebuildRequestsTest, SecondRequestOfAKindIsDroppedAndBadOnesRefused)
{
    RebuildRequests r;
    EXPECT_TRUE(r.queueDaily("20040301", "20040331", 1));
    EXPECT_FALSE(r.queueDaily("20040401", "20040430", 0));  // dropped while pending
    EXPECT_TRUE(r.dailyPending());
    EXPECT_EQ(r.pendingDaily()->range.from, QDate(2004, 3, 1));
    EXPECT_EQ(r.pendingDaily()->mode, CaptureMode::InAndOutReader);
    EXPECT_FALSE(r.monthlyPending());

    r.requestMonthly(2004, 2);
    EXPECT_EQ(r.pendingMonth(), QStringLiteral("2004/02"));
    EXPECT_TRUE(r.rebuildBusy());

    // Clears the pending daily slot so the refusals below are not hidden by the duplicate rule.
    r.finishDaily();
    QString error;
    const struct {
        const char* from;
        const char* to;
        int mode;
    } bad[] = {{"2004033", "20040331", 0}, {"20040230", "20040301", 0}, {"20040301", "20040331", 2},
               {"2004030x", "20040331", 1}, {"20040301", "20040331", -208}};
    for (const auto& b : bad) {
        EXPECT_FALSE(r.queueDaily(b.from, b.to, b.mode, &error)) << b.from << " " << b.mode;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(r.dailyPending());
    r.finishMonthly();
    r.requestMonthly(2004, 13);
    EXPECT_FALSE(r.monthlyPending());
}

// The monthly request is queued first, yet the daily job runs first. Each check() runs at most one
// job between S and R, and a call with nothing pending adds neither.
TEST_F(WorkerTest, DailyGoesBeforeMonthlyOneJobPerCheckPollingBracketsEachJob)
{
    requests.queueMonthly("2004/03");
    requests.queueDaily("20040301", "20040302", 0);
    worker.check();
    EXPECT_EQ(trace.text(), "SDR");
    EXPECT_FALSE(requests.dailyPending());
    EXPECT_TRUE(requests.monthlyPending());
    worker.check();
    worker.check();  // nothing pending: polling is left alone
    EXPECT_EQ(trace.text(), "SDRSMR");
    EXPECT_EQ(log.recorded(), QStringList({"Ss", "St", "Su", "Sv"}));
    EXPECT_EQ(log.last.ipAddress, "127.0.0.1");
    EXPECT_EQ(log.last.workstation, "Server");
    EXPECT_EQ(jobs.month, "2004/03");
    EXPECT_EQ(progress.snapshot()[0], text::Ready);
}

// A throwing job clears both requests, so the queued month never runs. Panel 0 shows the error,
// panel 1 the exception text and panel 4 Ready again. Polling still resumes, and the message
// reaches the callback once.
TEST_F(WorkerTest, FailedJobClearsBothRequestsShowsErrorAndResumesPolling)
{
    jobs.fail = true;
    requests.queueDaily("20040301", "20040302", 0);
    requests.queueMonthly("2004/03");
    worker.check();
    EXPECT_EQ(trace.text(), "SDR");
    EXPECT_FALSE(requests.rebuildBusy());
    const RebuildProgress::Panels panels = progress.snapshot();
    EXPECT_EQ(panels[0], text::Error);
    EXPECT_EQ(panels[1], "disk on fire");
    EXPECT_EQ(panels[4], text::Ready);
    EXPECT_EQ(log.recorded(), QStringList({"Ss"}));
    EXPECT_EQ(jobErrors, QStringList({"disk on fire"}));
}

// cancel() logs nothing and returns false when nothing is pending. Otherwise it sets the abort
// flag and logs "Sw" with the operator as card.
TEST_F(WorkerTest, CancelRecordsOperatorAndAbortsOnlyWhilePending)
{
    EXPECT_FALSE(worker.cancel("ADMIN"));
    EXPECT_TRUE(log.recorded().isEmpty());
    requests.queueDaily("20040301", "20040302", 0);
    EXPECT_TRUE(worker.cancel("ADMIN"));
    EXPECT_TRUE(requests.aborted());
    EXPECT_EQ(log.last.code, "Sw");
    EXPECT_EQ(log.last.card, "ADMIN");
    worker.check();  // the job starts with the abort flag cleared
    EXPECT_FALSE(requests.aborted());
}

TEST_F(WorkerTest, ThreadRunsRequestsWhileServerRunsAndStopsPromptly)
{
    worker.start();
    requests.queueDaily("20040301", "20040302", 1);
    // Not running yet (logged off): the request waits.
    worker.setRunning(true);
    // Waiting for the code synchronises with the worker thread before jobs.daily is read.
    ASSERT_TRUE(log.waitFor("St"));
    EXPECT_EQ(jobs.daily.mode, CaptureMode::InAndOutReader);
    requests.queueMonthly("2004/03");
    ASSERT_TRUE(log.waitFor("Sv"));
    const auto before = std::chrono::steady_clock::now();
    worker.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(worker.threadEnded());
    EXPECT_EQ(trace.text(), "SDRSMR");
}

}  // namespace gv::attendance::rebuild::test
