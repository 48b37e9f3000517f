#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace gv::proto {

// A lock granted in the order it was asked for, so a poll thread that leaves
// the global poll lock and asks again at once goes behind the other buses.
class FairLock {
public:
    void lock()
    {
        std::unique_lock l(m_mutex);
        const std::uint64_t ticket = m_next++;
        m_turn.wait(l, [&] { return m_serving == ticket; });
    }
    void unlock()
    {
        {
            std::lock_guard l(m_mutex);
            ++m_serving;
        }
        m_turn.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_next = 0;
    std::uint64_t m_serving = 0;
};

}  // namespace gv::proto
