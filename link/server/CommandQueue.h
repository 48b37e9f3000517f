#pragma once

#include <QByteArray>

#include <deque>
#include <mutex>

namespace gv::link {

// One slot's queue of 250-character command records: whole records only.
// A full queue refuses a new record instead of overwriting queued ones; the
// caller reports the refusal. Safe for one writer and one reader thread.
class CommandQueue {
public:
    static constexpr std::size_t DefaultCapacity = 19999;

    explicit CommandQueue(std::size_t capacity = DefaultCapacity) : m_capacity(capacity) {}

    // Pads or cuts the data to 250 characters; false when the queue is full.
    bool push(const QByteArray& data);
    // The oldest record, or false when none is queued.
    bool take(QByteArray& record);
    void clear();
    std::size_t size() const;
    std::size_t capacity() const;
    void setCapacity(std::size_t capacity);

private:
    mutable std::mutex m_lock;
    std::deque<QByteArray> m_records;
    std::size_t m_capacity;  // guarded by m_lock
};

}  // namespace gv::link
