#pragma once

#include "common/db/DataSource.h"

#include <mutex>
#include <optional>

namespace gv::core {

// The data source of the logged-in session, read by the poll, command and
// link threads (each opens its own connection to it). None before log-in.
class SessionSource {
public:
    void set(const db::DataSource& source)
    {
        std::lock_guard lock(m_lock);
        m_source = source;
    }
    std::optional<db::DataSource> get() const
    {
        std::lock_guard lock(m_lock);
        return m_source;
    }

private:
    mutable std::mutex m_lock;
    std::optional<db::DataSource> m_source;
};

}  // namespace gv::core
