/*
 * Implements the one-writer, one-reader byte ring. One slot always stays empty so that write ==
 * read means empty. A writer that catches up with the reader pushes the read index on instead of
 * waiting. Every index move happens under the index lock, and block reads also serialise on their
 * own lock.
 */
#include "common/CircularBuffer.h"

#include <algorithm>

namespace gv {

// The minimum of 2 leaves room for one byte beside the always-empty slot.
TCircularBuffer::TCircularBuffer(unsigned maxSize) : m_data(std::max(maxSize, 2u), 0) {}

unsigned TCircularBuffer::maxSize() const
{
    std::lock_guard lock(m_indexLock);
    return static_cast<unsigned>(m_data.size());
}

void TCircularBuffer::setMaxSize(unsigned size)
{
    std::lock_guard lock(m_indexLock);
    // assign refills the array with zeros, so unread content is lost. The indexes are reset only
    // when either would fall outside the new size.
    m_data.assign(std::max(size, 2u), 0);
    // Indexes stay as they are, but must remain inside the new array.
    if (m_write >= m_data.size() || m_read >= m_data.size())
        m_write = m_read = 0;
}

void TCircularBuffer::clear()
{
    std::lock_guard lock(m_indexLock);
    m_write = m_read = 0;
}

bool TCircularBuffer::hasData() const
{
    std::lock_guard lock(m_indexLock);
    return m_write != m_read;
}

unsigned TCircularBuffer::count() const
{
    std::lock_guard lock(m_indexLock);
    // Wrapped case, for example size 8, read 6, write 2: 2 + 8 - 6 = 4 unread bytes.
    return m_write >= m_read ? m_write - m_read : m_write + static_cast<unsigned>(m_data.size()) - m_read;
}

std::uint8_t TCircularBuffer::readByte()
{
    std::lock_guard lock(m_indexLock);
    // An empty buffer returns 0, the same as a zero byte; callers tell them apart with hasData.
    if (m_write == m_read)
        return 0;
    const std::uint8_t b = m_data[m_read];
    m_read = next(m_read);
    return b;
}

bool TCircularBuffer::readBlock(void* dest, std::size_t n, std::size_t& count)
{
    count = 0;
    if (!hasData())
        return false;
    auto* out = static_cast<std::uint8_t*>(dest);
    // The stop settings are read once, so a change during the read applies to the next block.
    const bool useStop = m_useStopChar.load();
    const std::uint8_t stop = m_stopChar.load();
    // The block lock is held for the whole block, but the index lock only per byte, so the writer
    // can add bytes between two bytes of a block read.
    std::lock_guard blockLock(m_blockReadLock);
    while (count < n) {
        std::uint8_t b;
        {
            std::lock_guard lock(m_indexLock);
            if (m_write == m_read)
                break;
            b = m_data[m_read];
            m_read = next(m_read);
        }
        out[count++] = b;
        // The stop byte itself is stored and counted before the loop ends.
        if (useStop && b == stop)
            break;
    }
    return true;
}

void TCircularBuffer::write(const void* src, std::size_t n)
{
    const auto* in = static_cast<const std::uint8_t*>(src);
    for (std::size_t i = 0; i < n; ++i) {
        std::lock_guard lock(m_indexLock);
        m_data[m_write] = in[i];
        m_write = next(m_write);
        // Write meeting read means the ring is full: the oldest unread byte is dropped by moving
        // read on, and the loss is counted.
        if (m_write == m_read) {
            m_read = next(m_read);
            ++m_overwritten;
        }
    }
}

}  // namespace gv
