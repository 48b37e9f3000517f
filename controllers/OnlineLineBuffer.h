#pragma once

#include "common/model/TransRecord.h"
#include "common/model/TransactionBuilder.h"

#include <QString>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

namespace gv::proto {

// The online buffer between the builder and the monitor: a queue of whole
// 156-character lines within a byte budget. When full, the oldest whole line
// is dropped (the monitor is a live view; every record still goes to the
// store queue), so a line is never cut in two.
class OnlineLineBuffer final : public model::IOnlineLineSink {
public:
    static constexpr std::size_t DefaultBytes = 65536;

    explicit OnlineLineBuffer(std::size_t maxBytes = DefaultBytes);

    void writeLine(const QString& line) override;
    std::optional<QString> takeLine();
    // The monitor's record of the oldest line; an empty record (empty date) when none.
    model::TOnlineTrans takeOnlineRecord();
    void clear();
    std::size_t size() const;
    std::uint64_t dropped() const { return m_dropped.load(); }

private:
    const std::size_t m_maxLines;
    mutable std::mutex m_mutex;
    std::deque<QString> m_lines;
    std::atomic<std::uint64_t> m_dropped{0};
};

}  // namespace gv::proto
