#pragma once

#include "common/model/TransRecord.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace gv::model {

// Where records go while the in-memory part of the store queue is full.
// Records come back out in the order they went in.
class IRecordSpill {
public:
    virtual ~IRecordSpill() = default;
    virtual bool append(const TTransRecord& record) = 0;  // false: could not keep it
    virtual std::optional<TTransRecord> takeFirst() = 0;
    virtual std::size_t size() const = 0;
};

// The queue between the transaction builder and the store. It never drops a
// record: up to `capacity` records are held in memory; beyond that they go to
// the spill, and without a spill (or when the spill fails) put() waits until
// the store takes one (back-pressure). Order is kept across both parts.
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

    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }
    // Wakes and refuses waiting and future puts (shutdown). take() keeps working.
    void close();

private:
    bool tryPutLocked(const TTransRecord& record);

    const std::size_t m_capacity;
    IRecordSpill* const m_spill;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<TTransRecord> m_memory;
    bool m_closed = false;
};

}  // namespace gv::model
