#include "common/model/TransStoreQueue.h"

#include <iterator>

#include <algorithm>

namespace gv::model {

TransStoreQueue::TransStoreQueue(std::size_t capacity, IRecordSpill* spill)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_spill(spill)
{
}

bool TransStoreQueue::tryPutLocked(const TTransRecord& record)
{
    const bool spilling = m_spill && m_spill->size() > 0;
    if (!spilling && m_memory.size() < m_capacity) {
        m_memory.push_back(record);
        return true;
    }
    return m_spill && m_spill->append(record);
}

bool TransStoreQueue::put(const TTransRecord& record)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_closed)
            return false;
        if (tryPutLocked(record))
            return true;
        m_room.wait(lock);
    }
}

bool TransStoreQueue::tryPut(const TTransRecord& record)
{
    std::lock_guard lock(m_mutex);
    return !m_closed && tryPutLocked(record);
}

bool TransStoreQueue::take(TTransRecord& record)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_memory.empty() && m_spill && m_spill->size() > 0) {
            if (auto r = m_spill->takeFirst())
                m_memory.push_back(std::move(*r));
        }
        if (m_memory.empty())
            return false;
        record = std::move(m_memory.front());
        m_memory.pop_front();
        // Everything in the spill is newer than everything in memory.
        if (m_spill && m_spill->size() > 0 && m_memory.size() < m_capacity) {
            if (auto r = m_spill->takeFirst())
                m_memory.push_back(std::move(*r));
        }
    }
    m_room.notify_one();
    return true;
}

std::size_t TransStoreQueue::takeAll(std::deque<TTransRecord>& out)
{
    std::size_t n = 0;
    {
        std::lock_guard lock(m_mutex);
        n = m_memory.size();
        if (out.empty()) {
            out.swap(m_memory);  // no copying of a large burst
        } else {
            std::move(m_memory.begin(), m_memory.end(), std::back_inserter(out));
            m_memory.clear();
        }
        while (m_spill && m_spill->size() > 0) {
            auto r = m_spill->takeFirst();
            if (!r)
                break;
            out.push_back(std::move(*r));
            ++n;
        }
    }
    m_room.notify_all();
    return n;
}

std::size_t TransStoreQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_memory.size() + (m_spill ? m_spill->size() : 0);
}

void TransStoreQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_room.notify_all();
}

}  // namespace gv::model
