/*
 * Runs the daily and monthly jobs on a database connection that this object owns, opened on demand
 * from the stored DataSource. Every job goes through guarded, which drops the connection on any
 * exception and rethrows it, so the next job reconnects. threadEnding drops the connection too.
 */
#include "attendance/rebuild/RebuildJobs.h"

#include "attendance/rebuild/DailyRebuildJob.h"
#include "attendance/rebuild/MonthlyRebuildJob.h"
#include "common/db/Database.h"

namespace gv::attendance::rebuild {

DatabaseRebuildJobs::DatabaseRebuildJobs(db::DataSource source, QString logFolder)
    : m_source(std::move(source)), m_logFolder(std::move(logFolder))
{
}

DatabaseRebuildJobs::~DatabaseRebuildJobs() = default;

void DatabaseRebuildJobs::threadEnding()
{
    m_db.reset();
}

db::Database& DatabaseRebuildJobs::database()
{
    // m_db is null before the first job, after a failed job and after threadEnding, and in each of
    // these cases a new connection is opened here.
    if (!m_db)
        m_db = std::make_unique<db::Database>(m_source);
    return *m_db;
}

template <class Job>
void DatabaseRebuildJobs::guarded(Job&& job)
{
    try {
        job(database());
    } catch (...) {
        m_db.reset();  // the connection may be broken; the next job opens a new one
        throw;
    }
}

void DatabaseRebuildJobs::runDaily(const DailyRequest& request, RebuildProgress& progress,
                                   const std::atomic<bool>& abort)
{
    // The log folder given at construction is passed on to every daily job.
    guarded([&](db::Database& db) { runDailyJob(db, request, m_logFolder, progress, abort); });
}

void DatabaseRebuildJobs::runMonthly(const QString& month, RebuildProgress& progress, const std::atomic<bool>& abort)
{
    guarded([&](db::Database& db) { runMonthlyJob(db, month, progress, abort); });
}

}  // namespace gv::attendance::rebuild
