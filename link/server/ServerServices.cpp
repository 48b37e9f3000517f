/*
 * Holds attendance rebuild requests in arrival order until the rebuild engine takes them. A
 * pending flag stays true while any request of that kind is kept, and each take hands back the
 * oldest or none. Every member uses the one mutex.
 */
#include "link/server/ServerServices.h"

namespace gv::link {

void KeptRebuildRequests::requestDaily(const QString& from, const QString& to, int mode)
{
    std::lock_guard lock(m_lock);
    m_daily.push_back({from, to, mode});
}

void KeptRebuildRequests::requestMonthly(int year, int month)
{
    std::lock_guard lock(m_lock);
    m_monthly.push_back({year, month});
}

bool KeptRebuildRequests::dailyPending() const
{
    std::lock_guard lock(m_lock);
    return !m_daily.empty();
}

bool KeptRebuildRequests::monthlyPending() const
{
    std::lock_guard lock(m_lock);
    return !m_monthly.empty();
}

std::optional<KeptRebuildRequests::Daily> KeptRebuildRequests::takeDaily()
{
    std::lock_guard lock(m_lock);
    if (m_daily.empty())
        return std::nullopt;
    // Copied before the erase, since erasing the front destroys the element the reference pointed
    // to.
    Daily d = m_daily.front();
    m_daily.erase(m_daily.begin());
    return d;
}

std::optional<KeptRebuildRequests::Monthly> KeptRebuildRequests::takeMonthly()
{
    std::lock_guard lock(m_lock);
    if (m_monthly.empty())
        return std::nullopt;
    Monthly m = m_monthly.front();
    m_monthly.erase(m_monthly.begin());
    return m;
}

}  // namespace gv::link
