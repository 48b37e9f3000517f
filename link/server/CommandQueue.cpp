/*
 * Keeps one slot's pending controller commands in first-in, first-out order behind one mutex, so
 * the thread that queues them and the command thread that takes them can share the queue.
 */
#include "link/server/CommandQueue.h"

#include "link/proto/LinkConstants.h"

namespace gv::link {

bool CommandQueue::push(const QByteArray& data)
{
    std::lock_guard lock(m_lock);
    // The capacity check comes before padding, so a full queue refuses the whole record and leaves
    // every queued one in place.
    if (m_records.size() >= m_capacity)
        return false;
    // With truncation on, a 9-byte payload gains 241 trailing blanks and a longer one is cut, so
    // every stored record has the same length.
    m_records.push_back(data.leftJustified(CommandRecordLength, ' ', true));
    return true;
}

bool CommandQueue::take(QByteArray& record)
{
    std::lock_guard lock(m_lock);
    if (m_records.empty())
        return false;
    record = std::move(m_records.front());
    m_records.pop_front();
    return true;
}

std::size_t CommandQueue::capacity() const
{
    std::lock_guard lock(m_lock);
    return m_capacity;
}

void CommandQueue::setCapacity(std::size_t capacity)
{
    std::lock_guard lock(m_lock);
    m_capacity = capacity;
}

void CommandQueue::clear()
{
    std::lock_guard lock(m_lock);
    m_records.clear();
}

std::size_t CommandQueue::size() const
{
    std::lock_guard lock(m_lock);
    return m_records.size();
}

}  // namespace gv::link
