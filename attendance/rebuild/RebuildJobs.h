#pragma once

#include "attendance/Calendar.h"
#include "common/db/DataSource.h"

#include <QString>

#include <atomic>
#include <memory>

namespace gv::db {
class Database;
}

namespace gv::attendance::rebuild {

class RebuildProgress;

// The two jobs as the worker runs them; both throw on failure.
class IRebuildJobs {
public:
    virtual ~IRebuildJobs() = default;
    virtual void runDaily(const DailyRequest& request, RebuildProgress& progress, const std::atomic<bool>& abort) = 0;
    virtual void runMonthly(const QString& month, RebuildProgress& progress, const std::atomic<bool>& abort) = 0;
    // Called on the worker thread before it ends.
    virtual void threadEnding() {}
};

// The jobs on the shared database. The connection is the worker thread's own:
// opened at the first job, opened anew after a failed one, closed when the
// thread ends.
class DatabaseRebuildJobs final : public IRebuildJobs {
public:
    // logFolder: the server's "Log" folder of daily transaction files.
    DatabaseRebuildJobs(db::DataSource source, QString logFolder);
    ~DatabaseRebuildJobs() override;

    void runDaily(const DailyRequest& request, RebuildProgress& progress, const std::atomic<bool>& abort) override;
    void runMonthly(const QString& month, RebuildProgress& progress, const std::atomic<bool>& abort) override;
    void threadEnding() override;

private:
    db::Database& database();
    template <class Job>
    void guarded(Job&& job);

    db::DataSource m_source;
    QString m_logFolder;
    std::unique_ptr<db::Database> m_db;
};

}  // namespace gv::attendance::rebuild
