#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace gv {

// Byte ring buffer shared by one writer thread and one reader thread.
// Holds at most MaxSize - 1 bytes; a write into a full buffer drops the
// oldest unread byte (the writer never waits). Every index update takes the
// index lock; block reads also hold the block-read lock so that two block
// readers never interleave.
class TCircularBuffer {
public:
    static constexpr unsigned DefaultMaxSize = 4096;

    explicit TCircularBuffer(unsigned maxSize = DefaultMaxSize);

    unsigned MaxSize() const;
    // Reallocates the array and leaves the indexes as they are (callers Clear() afterwards).
    void SetMaxSize(unsigned size);

    std::uint8_t StopReadChar() const { return m_stopChar.load(); }
    void SetStopReadChar(std::uint8_t c) { m_stopChar = c; }
    bool UseStopReadChar() const { return m_useStopChar.load(); }
    void SetUseStopReadChar(bool on) { m_useStopChar = on; }
    // Kept for the component's published interface; access is always locked.
    bool SynchronizeAccess() const { return m_synchronize; }
    void SetSynchronizeAccess(bool on) { m_synchronize = on; }

    void Clear();
    bool HasData() const;
    unsigned Count() const;

    // Next unread byte, 0 when empty.
    std::uint8_t ReadByte();
    // Reads up to n bytes, or up to and including the stop byte. Returns false at
    // once when empty; otherwise stores the number read in count and returns true.
    bool ReadBlock(void* dest, std::size_t n, std::size_t& count);
    void Write(const void* src, std::size_t n);

    // Bytes lost to overwriting since creation (diagnostics).
    std::uint64_t Overwritten() const { return m_overwritten.load(); }

private:
    unsigned next(unsigned index) const { return index + 1 >= m_data.size() ? 0 : index + 1; }

    mutable std::mutex m_indexLock;
    std::mutex m_blockReadLock;
    std::vector<std::uint8_t> m_data;
    unsigned m_write = 0;
    unsigned m_read = 0;
    std::atomic<std::uint8_t> m_stopChar{0};
    std::atomic<bool> m_useStopChar{false};
    bool m_synchronize = false;
    std::atomic<std::uint64_t> m_overwritten{0};
};

}  // namespace gv
