/*
 * Implements the two line sources: one walks an in-memory vector once, the other asks its function
 * for each line.
 */
#include "reports/Report.h"

namespace gv::reports {

std::optional<Line> VectorSource::next()
{
    // Once past the last line, every further call keeps answering nothing.
    if (m_at >= m_lines.size())
        return std::nullopt;
    return m_lines[m_at++];
}

std::optional<Line> FunctionSource::next()
{
    return m_next();
}

}  // namespace gv::reports
