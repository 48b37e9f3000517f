#pragma once

#include "attendance/Calendar.h"
#include "attendance/rebuild/RebuildStatus.h"
#include "common/model/TransactionLog.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace gv::attendance::rebuild {

// The pending daily and monthly rebuild, under the request lock, and the
// abort flag. Requests come from the command thread ("SR1".."SR4") and from
// the auto-rebuild schedule; the worker takes them. A request of a kind that
// is pending already is dropped; a daily and a monthly one may both pend.
class RebuildRequests final : public IRebuildQueue, public IRebuildStatus {
public:
    // Told after a request was queued (the worker wakes up at once).
    void setOnQueued(std::function<void()> f);

    // "SR1": from and to "YYYYMMDD", mode 0 or 1. A malformed request is not
    // queued. True when queued.
    bool queueDaily(const QString& from, const QString& to, int mode, QString* error = nullptr);
    bool queueDaily(const DailyRequest& request);
    // "SR2": month "YYYY/MM". True when queued.
    bool queueMonthly(const QString& month, QString* error = nullptr);

    // IRebuildQueue
    void requestDaily(const QString& from, const QString& to, int mode) override { queueDaily(from, to, mode); }
    void requestMonthly(int year, int month) override;
    bool dailyPending() const override;
    bool monthlyPending() const override;

    // IRebuildStatus
    bool rebuildBusy() const override { return dailyPending() || monthlyPending(); }

    // The pending job, which stays pending until finished.
    std::optional<DailyRequest> pendingDaily() const;
    std::optional<QString> pendingMonth() const;
    void finishDaily();
    void finishMonthly();
    void clearAll();  // after a failed job

    // "&Cancel": true when a job was pending (the caller records "Sw" then).
    bool cancel();
    void clearAbort() { m_abort.store(false); }
    bool aborted() const { return m_abort.load(); }
    const std::atomic<bool>& abortFlag() const { return m_abort; }

private:
    void queued();

    mutable std::mutex m_lock;
    bool m_dailyPending = false;
    DailyRequest m_daily;
    bool m_monthlyPending = false;
    QString m_month;
    std::atomic<bool> m_abort{false};
    std::function<void()> m_onQueued;
};

}  // namespace gv::attendance::rebuild
