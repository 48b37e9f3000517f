/*
 * Keeps at most one pending daily and one pending monthly request under m_lock, together with the
 * abort flag that the running job reads. The queue functions validate a request, store it, and
 * then call the onQueued callback outside the lock. The worker reads the pending request and runs
 * it, and only then calls finishDaily or finishMonthly, so a request stays pending and blocks
 * duplicates for its whole run.
 */
#include "attendance/rebuild/RebuildRequests.h"

namespace gv::attendance::rebuild {

void RebuildRequests::setOnQueued(std::function<void()> f)
{
    std::lock_guard lock(m_lock);
    m_onQueued = std::move(f);
}

void RebuildRequests::queued()
{
    // The callback is copied under the lock and called outside it, so it can take the worker's own
    // lock without holding m_lock.
    std::function<void()> f;
    {
        std::lock_guard lock(m_lock);
        f = m_onQueued;
    }
    if (f)
        f();
}

bool RebuildRequests::queueDaily(const QString& from, const QString& to, int mode, QString* error)
{
    // The mode becomes one digit of the payload. For example, from "20040101", to "20040131" and
    // mode 1 give "20040101200401311", which parseDailyRequest then checks.
    if (mode < 0 || mode > 9) {
        if (error)
            *error = QStringLiteral("Invalid capture mode in daily rebuild request: %1").arg(mode);
        return false;
    }
    const QString payload = from + to + QChar(u'0' + mode);
    const std::optional<DailyRequest> request = parseDailyRequest(payload, error);
    return request && queueDaily(*request);
}

bool RebuildRequests::queueDaily(const DailyRequest& request)
{
    {
        std::lock_guard lock(m_lock);
        // A duplicate returns false and leaves any error text untouched.
        if (m_dailyPending)
            return false;
        m_dailyPending = true;
        m_daily = request;
    }
    queued();
    return true;
}

bool RebuildRequests::queueMonthly(const QString& month, QString* error)
{
    if (!parseMonthRequest(month, error))
        return false;
    {
        std::lock_guard lock(m_lock);
        if (m_monthlyPending)
            return false;
        m_monthlyPending = true;
        m_month = month;
    }
    queued();
    return true;
}

void RebuildRequests::requestMonthly(int year, int month)
{
    // Year 2004 and month 3 give "2004/03". The result is ignored, so a malformed or duplicate
    // request is dropped silently.
    queueMonthly(QStringLiteral("%1/%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')));
}

bool RebuildRequests::dailyPending() const
{
    std::lock_guard lock(m_lock);
    return m_dailyPending;
}

bool RebuildRequests::monthlyPending() const
{
    std::lock_guard lock(m_lock);
    return m_monthlyPending;
}

std::optional<DailyRequest> RebuildRequests::pendingDaily() const
{
    std::lock_guard lock(m_lock);
    return m_dailyPending ? std::optional(m_daily) : std::nullopt;
}

std::optional<QString> RebuildRequests::pendingMonth() const
{
    std::lock_guard lock(m_lock);
    return m_monthlyPending ? std::optional(m_month) : std::nullopt;
}

void RebuildRequests::finishDaily()
{
    std::lock_guard lock(m_lock);
    m_dailyPending = false;
}

void RebuildRequests::finishMonthly()
{
    std::lock_guard lock(m_lock);
    m_monthlyPending = false;
}

void RebuildRequests::clearAll()
{
    std::lock_guard lock(m_lock);
    m_dailyPending = false;
    m_monthlyPending = false;
}

bool RebuildRequests::cancel()
{
    // Abort is raised only while a request pends. The worker lowers it with clearAbort before each
    // job.
    if (!rebuildBusy())
        return false;
    m_abort.store(true);
    return true;
}

}  // namespace gv::attendance::rebuild
