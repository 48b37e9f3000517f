#pragma once

#include "common/model/TransRecord.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QByteArray>

namespace gv::model {

// The store queue's journal: every record is kept here, in order, from the
// moment it is queued until its reader releases it (it is then on disk where
// it belongs). Positions count from the oldest record not yet released.
class IRecordSpill {
public:
    virtual ~IRecordSpill() = default;
    virtual bool append(const TTransRecord& record) = 0;  // false: could not keep it
    // Keeps the records and the note (a key and its newest value, kept past
    // the records' release) together, or none of them. By default the records
    // one by one and no note.
    virtual bool appendGroup(const std::vector<TTransRecord>& records, const QByteArray& key, const QByteArray& value)
    {
        (void)key;
        (void)value;
        for (const TTransRecord& r : records)
            if (!append(r))
                return false;
        return true;
    }
    // Appends the records at [from, from + count) to out; false (out unchanged) on failure.
    virtual bool read(std::size_t from, std::size_t count, std::deque<TTransRecord>& out) = 0;
    // Drops the oldest count records and clears the mark, in one step.
    virtual bool release(std::size_t count) = 0;
    // A short note kept with the records until the next release.
    virtual bool setMark(const QByteArray& mark) = 0;
    virtual QByteArray mark() const = 0;
    virtual std::size_t size() const = 0;
};

// The queue between the transaction builder and the store. It never drops a
// record. With a journal, every record is written to it when queued and stays
// there after it is taken, until confirm() says it reached its file; up to
// `capacity` records are also held in memory, the rest are read back from the
// journal when taken. Records a journal holds from an earlier run come first.
// Without a journal (or when it fails) records are held in memory only, and
// put() waits when memory is full until the store takes one (back-pressure).
// Order is kept throughout.
class TransStoreQueue {
public:
    static constexpr std::size_t DefaultCapacity = 4096;

    explicit TransStoreQueue(std::size_t capacity = DefaultCapacity, IRecordSpill* spill = nullptr);

    // Queues the record, waiting for room if need be. False only after close():
    // the record was not queued and the caller must report it.
    bool put(const TTransRecord& record);
    // Queues the record if that needs no wait; false otherwise (nothing dropped).
    bool tryPut(const TTransRecord& record);
    // The oldest record; false when empty.
    bool take(TTransRecord& record);
    // Moves every queued record, oldest first, to the end of out; returns how many.
    std::size_t takeAll(std::deque<TTransRecord>& out);
    // The oldest `count` records taken and not yet confirmed are in their
    // files: the journal lets them go (and forgets its mark).
    bool confirm(std::size_t count);
    // Taken and not yet confirmed.
    std::size_t unconfirmed() const;
    // The reader's note in the journal (empty without one); see IRecordSpill.
    bool setMark(const QByteArray& mark);
    QByteArray mark() const;

    // Records the calling thread puts from now on are held back, not to be
    // taken, until it commits them.
    void beginGroup();
    // Queues the held records after everything queued so far, in one journal
    // write with the note (see IRecordSpill::appendGroup). False when the
    // journal could not keep them: they are then dropped, not queued. Without
    // a journal they are queued in memory and it is true.
    bool commitGroup(const QByteArray& key, const QByteArray& value);
    // Drops the calling thread's held records, if any; its puts are queued again.
    void dropGroup();

    // Queued and not yet taken.
    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }
    // Wakes and refuses waiting and future puts (shutdown). take() keeps working.
    void close();

private:
    struct Entry {
        TTransRecord record;
        bool journaled = false;
    };
    bool tryPutLocked(const TTransRecord& record);
    bool loadFromJournalLocked(std::size_t count);
    std::vector<TTransRecord>* groupOfThisThreadLocked();

    const std::size_t m_capacity;
    IRecordSpill* const m_spill;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Entry> m_memory;     // the oldest records not yet taken
    std::size_t m_journalOnly = 0;  // the newer ones, only in the journal
    std::deque<bool> m_taken;       // taken, not confirmed: in the journal?
    std::size_t m_takenJournaled = 0;  // journal records before the first one not taken
    std::size_t m_unreleased = 0;      // confirmed, still in the journal
    bool m_closed = false;
    // Records held back per thread between beginGroup and commitGroup.
    std::vector<std::pair<std::thread::id, std::vector<TTransRecord>>> m_groups;
};

}  // namespace gv::model
