#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace gv::link {

// The client's online buffer: whole 156-character transaction texts, one
// writer (the poll thread) and one reader (the main window). When it is full
// the writer waits for room instead of overwriting: the poll thread then
// stops asking, and the server's ring keeps the texts until it asks again.
class OnlineTextBuffer {
public:
    static constexpr std::size_t DefaultCapacity = 131;

    explicit OnlineTextBuffer(std::size_t capacity = DefaultCapacity) : m_capacity(capacity) {}

    // False when full (nothing is written).
    bool push(const QByteArray& text);
    bool take(QByteArray& text);
    // Waits up to ms for room; true when there is room.
    bool waitForRoom(int ms);
    void wakeAll();
    void clear();
    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_room;
    std::deque<QByteArray> m_texts;
    std::size_t m_capacity;
};

}  // namespace gv::link
