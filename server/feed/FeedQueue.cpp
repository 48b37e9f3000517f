#include "server/feed/FeedQueue.h"

#include <algorithm>

namespace gv {

// Holds feed lines in a mutex-guarded first-in, first-out queue whose line capacity comes from a
// byte budget. A full push evicts the oldest line and counts it.
TFeedQueue::TFeedQueue(int capacityBytes) : m_capacity(std::max(1, (capacityBytes - 1) / LineLength)) {}

void TFeedQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

void TFeedQueue::push(QByteArray line)
{
    // The line is sized before the lock is taken, so the lock covers only the deque.
    if (line.size() > LineLength)
        line.truncate(LineLength);
    else if (line.size() < LineLength)
        line.append(QByteArray(LineLength - line.size(), ' '));
    std::lock_guard lock(m_mutex);
    if (static_cast<int>(m_lines.size()) >= m_capacity) {
        m_lines.pop_front();
        ++m_dropped;
    }
    m_lines.push_back(std::move(line));
}

QByteArray TFeedQueue::take()
{
    std::lock_guard lock(m_mutex);
    if (m_lines.empty())
        return {};
    QByteArray line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

int TFeedQueue::count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_lines.size());
}

std::uint64_t TFeedQueue::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

}  // namespace gv
