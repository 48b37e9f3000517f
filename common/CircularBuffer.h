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

    unsigned maxSize() const;
    // Reallocates the array and leaves the indexes as they are (callers clear() afterwards).
    void setMaxSize(unsigned size);

    std::uint8_t stopReadChar() const { return m_stopChar.load(); }
    void setStopReadChar(std::uint8_t c) { m_stopChar = c; }
    bool useStopReadChar() const { return m_useStopChar.load(); }
    void setUseStopReadChar(bool on) { m_useStopChar = on; }
    // Kept for the component's published interface; access is always locked.
    bool synchronizeAccess() const { return m_synchronize; }
    void setSynchronizeAccess(bool on) { m_synchronize = on; }

    void clear();
    bool hasData() const;
    unsigned count() const;

    // Next unread byte, 0 when empty.
    std::uint8_t readByte();
    // Reads up to n bytes, or up to and including the stop byte. Returns false at
    // once when empty; otherwise stores the number read in count and returns true.
    bool readBlock(void* dest, std::size_t n, std::size_t& count);
    void write(const void* src, std::size_t n);

    // Bytes lost to overwriting since creation (diagnostics).
    std::uint64_t overwritten() const { return m_overwritten.load(); }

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
