/*
 * Queues transaction records between producers and takers, with memory bounded by capacity and an
 * optional IRecordSpill journal holding every record that could be appended. Each memory entry
 * notes whether it is also journaled, and m_journalOnly counts journaled records waiting on disk
 * behind memory; taking brings them back in order. Taken records stay unconfirmed until confirm()
 * releases the journaled ones from the front of the journal. Per-thread groups buffer puts and
 * commit them with appendGroup. All state is guarded by m_mutex, and m_room wakes blocked put()
 * calls.
 */
#include "common/model/TransStoreQueue.h"

#include <algorithm>

namespace gv::model {

// A zero capacity becomes 1. Records found in the journal count as on disk only and are taken
// before any new record.
TransStoreQueue::TransStoreQueue(std::size_t capacity, IRecordSpill* spill)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_spill(spill)
{
    if (m_spill)
        m_journalOnly = m_spill->size();  // left by an earlier run
}

bool TransStoreQueue::tryPutLocked(const TTransRecord& record)
{
    // Memory is used only when no journal-only record is waiting, so a record never overtakes one
    // still on disk.
    const bool memoryHasRoom = m_journalOnly == 0 && m_memory.size() < m_capacity;
    // A journaled record that finds no room stays on disk only and is counted, so it is not lost.
    if (m_spill && m_spill->append(record)) {
        if (memoryHasRoom)
            m_memory.push_back({record, true});
        else
            ++m_journalOnly;
        return true;
    }
    // Not in the journal: held in memory, behind nothing that is only on disk.
    if (!memoryHasRoom)
        return false;
    m_memory.push_back({record, false});
    return true;
}

// Linear search by thread id; the caller must hold m_mutex.
std::vector<TTransRecord>* TransStoreQueue::groupOfThisThreadLocked()
{
    const auto me = std::this_thread::get_id();
    for (auto& [thread, records] : m_groups)
        if (thread == me)
            return &records;
    return nullptr;
}

void TransStoreQueue::beginGroup()
{
    std::lock_guard lock(m_mutex);
    // Calling it twice on one thread keeps the first group and its records.
    if (!groupOfThisThreadLocked())
        m_groups.emplace_back(std::this_thread::get_id(), std::vector<TTransRecord>{});
}

void TransStoreQueue::dropGroup()
{
    std::lock_guard lock(m_mutex);
    const auto me = std::this_thread::get_id();
    // Records buffered in this thread's group are discarded, and none of them reach the queue.
    std::erase_if(m_groups, [&](const auto& g) { return g.first == me; });
}

bool TransStoreQueue::commitGroup(const QByteArray& key, const QByteArray& value)
{
    {
        std::lock_guard lock(m_mutex);
        const auto me = std::this_thread::get_id();
        const auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const auto& g) { return g.first == me; });
        if (it == m_groups.end())
            return false;
        // The group is removed before the append, so a failed commit leaves no group behind and
        // its records do not enter the queue.
        const std::vector<TTransRecord> records = std::move(it->second);
        m_groups.erase(it);
        if (m_spill) {
            if (!m_spill->appendGroup(records, key, value))
                return false;
            for (const TTransRecord& r : records) {
                // Same rule as tryPutLocked: into memory only while it has room and nothing waits
                // on disk.
                if (m_journalOnly == 0 && m_memory.size() < m_capacity)
                    m_memory.push_back({r, true});
                else
                    ++m_journalOnly;
            }
        } else {
            for (const TTransRecord& r : records)
                m_memory.push_back({r, false});
        }
    }
    return true;
}

bool TransStoreQueue::put(const TTransRecord& record)
{
    std::unique_lock lock(m_mutex);
    // Inside a group the record is only buffered: there is no capacity wait and no journal write
    // until commitGroup.
    if (auto* group = groupOfThisThreadLocked(); group && !m_closed) {
        group->push_back(record);
        return true;
    }
    for (;;) {
        if (m_closed)
            return false;
        if (tryPutLocked(record))
            return true;
        // Sleeps until take, takeAll or close notifies m_room, then checks for close before trying
        // again.
        m_room.wait(lock);
    }
}

bool TransStoreQueue::tryPut(const TTransRecord& record)
{
    std::lock_guard lock(m_mutex);
    if (auto* group = groupOfThisThreadLocked(); group && !m_closed) {
        group->push_back(record);
        return true;
    }
    // Returns false at once when the queue is closed or when neither the journal nor memory can
    // take the record.
    return !m_closed && tryPutLocked(record);
}

// With memory empty: the next `count` journal-only records come into memory.
bool TransStoreQueue::loadFromJournalLocked(std::size_t count)
{
    std::deque<TTransRecord> got;
    // The journal still holds taken but unreleased records at its front, so the next journal-only
    // record sits at index m_takenJournaled; e.g. with 3 taken and 7 on disk, the read starts at
    // 3.
    if (!m_spill || count == 0 || !m_spill->read(m_takenJournaled, count, got))
        return false;
    for (auto& r : got)
        m_memory.push_back({std::move(r), true});
    m_journalOnly -= got.size();
    return true;
}

bool TransStoreQueue::take(TTransRecord& record)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_memory.empty() && m_journalOnly > 0)
            loadFromJournalLocked(std::min(m_journalOnly, m_capacity));
        if (m_memory.empty())
            return false;
        Entry& e = m_memory.front();
        record = std::move(e.record);
        // The journaled flag is kept for each taken record so confirm knows how many journal
        // records to release.
        m_taken.push_back(e.journaled);
        m_takenJournaled += e.journaled ? 1 : 0;
        m_memory.pop_front();
    }
    m_room.notify_one();
    return true;
}

std::size_t TransStoreQueue::takeAll(std::deque<TTransRecord>& out)
{
    std::size_t n = 0;
    {
        std::lock_guard lock(m_mutex);
        for (Entry& e : m_memory) {
            out.push_back(std::move(e.record));
            m_taken.push_back(e.journaled);
            m_takenJournaled += e.journaled ? 1 : 0;
        }
        n = m_memory.size();
        m_memory.clear();
        const std::size_t onDisk = m_journalOnly;
        // If the journal read fails, the on-disk records stay queued and are left out of the
        // returned n.
        if (onDisk > 0 && m_spill && m_spill->read(m_takenJournaled, onDisk, out)) {
            m_taken.insert(m_taken.end(), onDisk, true);
            m_takenJournaled += onDisk;
            m_journalOnly = 0;
            n += onDisk;
        }
    }
    m_room.notify_all();
    return n;
}

bool TransStoreQueue::confirm(std::size_t count)
{
    std::lock_guard lock(m_mutex);
    count = std::min(count, m_taken.size());
    const auto end = m_taken.begin() + static_cast<std::ptrdiff_t>(count);
    // e.g. taken flags true, false, true and confirm(2) add 1 to m_unreleased.
    m_unreleased += static_cast<std::size_t>(std::count(m_taken.begin(), end, true));
    m_taken.erase(m_taken.begin(), end);
    if (!m_spill)
        return true;
    // A release that fails is tried again with the next confirm.
    if (!m_spill->release(m_unreleased))
        return false;
    // The journal's front moved past the released records, so journal indexes shift down by the
    // same count.
    m_takenJournaled -= m_unreleased;
    m_unreleased = 0;
    return true;
}

std::size_t TransStoreQueue::unconfirmed() const
{
    std::lock_guard lock(m_mutex);
    return m_taken.size();
}

bool TransStoreQueue::setMark(const QByteArray& mark)
{
    std::lock_guard lock(m_mutex);
    return m_spill && m_spill->setMark(mark);
}

QByteArray TransStoreQueue::mark() const
{
    std::lock_guard lock(m_mutex);
    return m_spill ? m_spill->mark() : QByteArray();
}

std::size_t TransStoreQueue::size() const
{
    std::lock_guard lock(m_mutex);
    // Counts only queued records; taken, unconfirmed and grouped ones are excluded.
    return m_memory.size() + m_journalOnly;
}

void TransStoreQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        // Blocked put calls wake and return false, while take and confirm keep working.
        m_closed = true;
    }
    m_room.notify_all();
}

}  // namespace gv::model
