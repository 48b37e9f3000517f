#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <mutex>

namespace gv {

// The transaction feed's queue of 69-character feed lines. It keeps whole
// lines only: when full, the oldest line goes, never part of one. Safe for
// one writer and any number of readers on other threads.
class TFeedQueue {
public:
    static constexpr int LineLength = 69;
    static constexpr int DefaultBytes = 8000;  // about 115 lines

    explicit TFeedQueue(int capacityBytes = DefaultBytes);

    void clear();
    // Lines of another length are cut or blank-padded to LineLength.
    void push(QByteArray line);
    // The oldest line, or an empty array when none waits.
    QByteArray take();
    int count() const;
    int capacityLines() const { return m_capacity; }
    std::uint64_t dropped() const;

private:
    mutable std::mutex m_mutex;
    std::deque<QByteArray> m_lines;
    int m_capacity;
    std::uint64_t m_dropped = 0;
};

}  // namespace gv
