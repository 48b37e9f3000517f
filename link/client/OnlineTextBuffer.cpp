/*
 * Keeps a bounded first-in, first-out queue of fixed-width texts under one mutex. push refuses a
 * text when the queue is full. take and clear free room and wake anyone blocked in waitForRoom.
 */
#include "link/client/OnlineTextBuffer.h"

#include "common/model/TransLines.h"

namespace gv::link {

bool OnlineTextBuffer::push(const QByteArray& text)
{
    std::lock_guard lock(m_lock);
    if (m_texts.size() >= m_capacity)
        return false;
    // leftJustified with truncation on pads a short text with spaces and cuts a long one, so every
    // stored text is exactly model::ClientTextLength characters.
    m_texts.push_back(text.leftJustified(model::ClientTextLength, ' ', true));
    return true;
}

bool OnlineTextBuffer::take(QByteArray& text)
{
    {
        std::lock_guard lock(m_lock);
        if (m_texts.empty())
            return false;
        text = std::move(m_texts.front());
        m_texts.pop_front();
    }
    m_room.notify_all();
    return true;
}

bool OnlineTextBuffer::waitForRoom(int ms)
{
    std::unique_lock lock(m_lock);
    // The predicate is rechecked on every wake, so a false result means the timeout ran out while
    // the buffer was still full.
    return m_room.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_texts.size() < m_capacity; });
}

void OnlineTextBuffer::wakeAll()
{
    m_room.notify_all();
}

void OnlineTextBuffer::clear()
{
    {
        std::lock_guard lock(m_lock);
        m_texts.clear();
    }
    m_room.notify_all();
}

std::size_t OnlineTextBuffer::size() const
{
    std::lock_guard lock(m_lock);
    return m_texts.size();
}

}  // namespace gv::link
