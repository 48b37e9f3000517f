/*
 * Keeps whole online lines in a mutex-guarded queue whose line capacity comes from a byte budget;
 * writeLine evicts the oldest line when full, and takeLine or takeOnlineRecord hand lines out
 * oldest first.
 */
#include "controllers/OnlineLineBuffer.h"

#include "common/model/TransLines.h"

#include <algorithm>

namespace gv::proto {

OnlineLineBuffer::OnlineLineBuffer(std::size_t maxBytes)
    : m_maxLines(std::max<std::size_t>(1, maxBytes / model::OnlineLineLength))
{
}

void OnlineLineBuffer::writeLine(const QString& line)
{
    std::lock_guard lock(m_mutex);
    // Each eviction adds one to the drop counter, so dropped() counts lines the monitor never saw.
    if (m_lines.size() >= m_maxLines) {
        m_lines.pop_front();
        ++m_dropped;
    }
    m_lines.push_back(line);
}

std::optional<QString> OnlineLineBuffer::takeLine()
{
    std::lock_guard lock(m_mutex);
    if (m_lines.empty())
        return std::nullopt;
    QString line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

model::TOnlineTrans OnlineLineBuffer::takeOnlineRecord()
{
    const auto line = takeLine();
    return line ? model::decodeOnlineLine(*line) : model::TOnlineTrans{};
}

void OnlineLineBuffer::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

std::size_t OnlineLineBuffer::size() const
{
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

}  // namespace gv::proto
