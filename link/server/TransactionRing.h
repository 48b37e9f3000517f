#pragma once

#include <QByteArray>

#include <array>
#include <mutex>

namespace gv::link {

// One slot's ring of client texts: entries 1..199 in use, a count that stops
// at 201, a write index and a read mark. Guarded by its own lock (the slot
// lock).
class TransactionRing {
public:
    static constexpr int Entries = 200;
    static constexpr int CountLimit = 201;
    static constexpr int EntryWidth = 200;

    struct Next {
        int index = 1;    // the index the client is to ask for next
        QByteArray text;  // empty when there is nothing to send
    };

    void clear();
    void publish(const QByteArray& text);
    // Index i as the client sent it (200 or more: the client holds nothing).
    Next next(int i);

    int count() const;
    int writeIndex() const;

private:
    static int advance(int i) { return i + 1 >= Entries ? 1 : i + 1; }

    mutable std::mutex m_lock;
    std::array<QByteArray, Entries> m_entries;
    int m_count = 0;
    int m_write = 1;
    int m_readMark = 1;
};

}  // namespace gv::link
