/*
 * Drives the preparation state machine: start() resets the counters and sends the range, the timer
 * calls tick() until ready or timed out, and rangeChanged() marks a finished result stale.
 */
#include "client/reports/LogReportPreparation.h"

#include "client/reports/LogTransactionSelection.h"

namespace gv::client::reports {

void TLogReportPreparation::start(const QDate& from, const QDate& to)
{
    // Cleared before sending, so a flag left over from an earlier round cannot end this one at
    // once.
    m_link.clearReportReady();
    m_state = State::Waiting;
    m_current = true;
    m_progress = 0;
    m_elapsedMs = 0;
    m_link.sendPrepare(TLogTransactionSelection::prepareData(from, to));
}

TLogReportPreparation::State TLogReportPreparation::tick()
{
    if (m_state != State::Waiting)
        return m_state;
    if (m_link.isReportReady()) {
        m_link.clearReportReady();
        m_progress = 100;
        m_state = State::Ready;
        return m_state;
    }
    m_progress = (m_progress + 2) % 101;
    m_elapsedMs += TickMs;
    if (m_elapsedMs >= m_timeoutMs) {
        m_progress = 0;
        m_state = State::TimedOut;
    }
    return m_state;
}

void TLogReportPreparation::rangeChanged()
{
    m_current = false;
}

}  // namespace gv::client::reports
