/*
 * Connects the rebuild worker to the server. Poll suspension goes through the communication
 * module. The rebuild jobs follow whichever data source the session is logged on to: they are
 * built on first use and kept while that source stays the same.
 */
#include "server/core/RebuildBindings.h"

#include "controllers/CommSys.h"

#include <stdexcept>

namespace gv::core {
namespace {

bool sameSource(const db::DataSource& a, const db::DataSource& b)
{
    // Every connection field counts. A change in any of them, even the options alone, gives a new
    // jobs object.
    return a.name == b.name && a.dbEngine == b.dbEngine && a.engine == b.engine && a.database == b.database &&
           a.host == b.host && a.port == b.port && a.user == b.user && a.schema == b.schema && a.options == b.options;
}

}  // namespace

void CommPollControl::suspend()
{
    m_comm.suspendPolling();
}

void CommPollControl::resume()
{
    m_comm.resumePolling();
}

SessionRebuildJobs::SessionRebuildJobs(const SessionSource& source, QString logFolder)
    : m_source(source), m_logFolder(std::move(logFolder))
{
}

SessionRebuildJobs::~SessionRebuildJobs() = default;

attendance::rebuild::IRebuildJobs& SessionRebuildJobs::jobs()
{
    const std::optional<db::DataSource> source = m_source.get();
    // A job asked for before any log-on throws, and so fails.
    if (!source)
        throw std::runtime_error("not logged in");
    if (!m_jobs || !m_used || !sameSource(*m_used, *source)) {
        // The old jobs and their connection are released before the new ones are built, so the two
        // never exist together.
        m_jobs.reset();
        m_jobs = std::make_unique<attendance::rebuild::DatabaseRebuildJobs>(*source, m_logFolder);
        m_used = source;
    }
    return *m_jobs;
}

void SessionRebuildJobs::runDaily(const attendance::DailyRequest& request,
                                  attendance::rebuild::RebuildProgress& progress, const std::atomic<bool>& abort)
{
    jobs().runDaily(request, progress, abort);
}

void SessionRebuildJobs::runMonthly(const QString& month, attendance::rebuild::RebuildProgress& progress,
                                    const std::atomic<bool>& abort)
{
    jobs().runMonthly(month, progress, abort);
}

void SessionRebuildJobs::threadEnding()
{
    // The jobs get their own thread-ending call and are then dropped, so the next job opens a
    // fresh connection on whatever thread runs it.
    if (m_jobs)
        m_jobs->threadEnding();
    m_jobs.reset();
    m_used.reset();
}

}  // namespace gv::core
