/*
 * Keeps a slot's recent texts in a ring of entries 1..199 that a client reads by index; entry 0 is
 * never written, because advance wraps 199 to 1. publish writes at the write index and pushes the
 * read mark on when the writer reaches it.
 */
#include "link/server/TransactionRing.h"

namespace gv::link {

void TransactionRing::clear()
{
    std::lock_guard lock(m_lock);
    for (QByteArray& e : m_entries)
        e.clear();
    m_count = 0;
    m_write = 1;
    m_readMark = 1;
}

void TransactionRing::publish(const QByteArray& text)
{
    std::lock_guard lock(m_lock);
    if (m_write >= Entries)
        m_write = 1;
    m_entries[std::size_t(m_write)] = text.left(EntryWidth);
    m_write = advance(m_write);
    if (m_write == m_readMark)
        m_readMark = advance(m_readMark);
    if (m_count <= Entries)
        ++m_count;
}

TransactionRing::Next TransactionRing::next(int i)
{
    std::lock_guard lock(m_lock);
    if (i >= Entries || i < 0) {
        // Once every entry has been written the oldest one follows the write
        // index; before that it is entry 1.
        m_readMark = m_count < Entries - 1 ? 1 : advance(m_write);
        return {m_readMark, {}};
    }
    // An index more than one past the count is ahead of anything written: with three texts
    // published, a poll of 5 is sent back to 1.
    if (m_count <= Entries && m_count + 1 < i)
        return {1, {}};
    if (i == m_write)
        return {i, {}};
    m_readMark = i;
    // Example: after one publish the write index is 2 and the count 1. A poll of 999 gives index 1
    // with no text, and a poll of 1 gives entry 1 and index 2.
    return {advance(i), m_entries[std::size_t(i)]};
}

int TransactionRing::count() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}

int TransactionRing::writeIndex() const
{
    std::lock_guard lock(m_lock);
    return m_write;
}

}  // namespace gv::link
