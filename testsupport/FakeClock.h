/*
 * A test clock that moves only through set and advanceMs; the mutex guards the date-time across
 * threads, and the millisecond tick count is atomic.
 */
#pragma once

#include "common/Clock.h"

#include <atomic>
#include <mutex>

namespace gv::test {

// A clock that moves only when told to.
class FakeClock final : public IClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2004, 3, 9), QTime(8, 0)))
        : m_now(std::move(start)) {}

    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    std::int64_t tickMs() const override { return m_tick.load(); }

    // Moves only the wall time and leaves tickMs where it was, so it is a jump of the date rather
    // than elapsed time.
    void set(const QDateTime& t)
    {
        std::lock_guard lock(m_mutex);
        m_now = t;
    }
    void advanceMs(std::int64_t ms)
    {
        std::lock_guard lock(m_mutex);
        m_now = m_now.addMSecs(ms);
        m_tick += ms;
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
    std::atomic<std::int64_t> m_tick{0};
};

}  // namespace gv::test
