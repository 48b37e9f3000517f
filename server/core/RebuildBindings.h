#pragma once

#include "attendance/rebuild/PollControl.h"
#include "attendance/rebuild/RebuildJobs.h"
#include "attendance/rebuild/RebuildStatus.h"
#include "link/server/ServerServices.h"
#include "server/core/SessionSource.h"

#include <QString>

#include <memory>
#include <optional>

namespace gv::proto {
class TCommSys;
}

namespace gv::core {

// The client link's "SR1".."SR4" on the rebuild request queue.
class LinkRebuildRequests final : public link::IRebuildRequests {
public:
    explicit LinkRebuildRequests(attendance::rebuild::IRebuildQueue& queue) : m_queue(queue) {}
    void requestDaily(const QString& from, const QString& to, int mode) override { m_queue.requestDaily(from, to, mode); }
    void requestMonthly(int year, int month) override { m_queue.requestMonthly(year, month); }
    bool dailyPending() const override { return m_queue.dailyPending(); }
    bool monthlyPending() const override { return m_queue.monthlyPending(); }

private:
    attendance::rebuild::IRebuildQueue& m_queue;
};

// The bus poll threads as the rebuild worker stops them: the communication
// module counts suspensions, so a client's "SOS" stays in force.
class CommPollControl final : public attendance::rebuild::IPollControl {
public:
    explicit CommPollControl(proto::TCommSys& comm) : m_comm(comm) {}
    void suspend() override;
    void resume() override;

private:
    proto::TCommSys& m_comm;
};

// The rebuild jobs on the logged-in session's database. Worker thread only:
// the jobs (and their connection) are made anew when the operator logged on
// to another data source; a job before any log-on fails.
class SessionRebuildJobs final : public attendance::rebuild::IRebuildJobs {
public:
    SessionRebuildJobs(const SessionSource& source, QString logFolder);
    ~SessionRebuildJobs() override;

    void runDaily(const attendance::DailyRequest& request, attendance::rebuild::RebuildProgress& progress,
                  const std::atomic<bool>& abort) override;
    void runMonthly(const QString& month, attendance::rebuild::RebuildProgress& progress,
                    const std::atomic<bool>& abort) override;
    void threadEnding() override;

private:
    attendance::rebuild::IRebuildJobs& jobs();

    const SessionSource& m_source;
    QString m_logFolder;
    std::optional<db::DataSource> m_used;
    std::unique_ptr<attendance::rebuild::DatabaseRebuildJobs> m_jobs;
};

}  // namespace gv::core
