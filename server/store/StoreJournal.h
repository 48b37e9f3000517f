#pragma once

#include "common/model/TransStoreQueue.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <deque>
#include <map>

namespace gv::store {

// The store queue's write-ahead journal: one append-only file of checksummed
// entries, each written whole and synced to the disk before the call returns.
//
//   file   = magic "GVJRNL1\n", then entries
//   entry  = u32 size, u32 CRC-32 of the body, body of `size` bytes
//   body   = 'G' u16 key size, key, u16 value size, value, u32 count,
//                count x (u16 size, stored-record line in the code page)
//          | 'M' mark                 (the reader's note; replaces the last)
//          | 'X' u64 count            (the oldest count records released; mark cleared)
//
// A group's records and its note (a unit's next sequence number) are one
// entry: after a kill or a power cut both are there or neither. Opening
// replays the entries; the first one that is cut short or fails its checksum
// ends the journal and is cut off with everything after it. Released records
// are dropped by rewriting the file (beside it, synced, renamed over it) once
// they take room; the notes and the mark are carried over.
class TStoreJournal final : public model::IRecordSpill {
public:
    static constexpr const char* Magic = "GVJRNL1\n";
    static constexpr qint64 MagicSize = 8;
    // Released records are dropped once they take this much room.
    static constexpr qint64 DefaultCompactAt = 1024 * 1024;

    explicit TStoreJournal(const QString& path, qint64 compactAt = DefaultCompactAt);

    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_error; }
    // Bytes cut off a torn or damaged end at the open.
    qint64 droppedAtOpen() const { return m_dropped; }
    // The newest value of every note key.
    const std::map<QByteArray, QByteArray>& notes() const { return m_notes; }
    qint64 fileSize() const { return m_end; }

    bool append(const model::TTransRecord& record) override;
    bool appendGroup(const std::vector<model::TTransRecord>& records, const QByteArray& key,
                     const QByteArray& value) override;
    bool read(std::size_t from, std::size_t count, std::deque<model::TTransRecord>& out) override;
    bool release(std::size_t count) override;
    bool setMark(const QByteArray& mark) override;
    QByteArray mark() const override { return m_mark; }
    std::size_t size() const override { return m_slots.size(); }

    static QByteArray groupBody(const std::vector<model::TTransRecord>& records, const QByteArray& key,
                                const QByteArray& value);
    static QByteArray entry(const QByteArray& body);

private:
    struct Slot {
        qint64 offset = 0;
        quint16 size = 0;
    };

    bool load();
    // Applies one entry's body found at `offset` (its body's first byte); false: not a valid body.
    bool apply(const QByteArray& body, qint64 offset);
    bool writeEntry(const QByteArray& body);
    bool compact();

    QFile m_file;
    qint64 m_compactAt;
    qint64 m_end = 0;  // end of the last whole entry
    qint64 m_dropped = 0;
    qint64 m_releasedBytes = 0;  // room taken by released records
    std::deque<Slot> m_slots;    // records not released, oldest first
    std::map<QByteArray, QByteArray> m_notes;
    QByteArray m_mark;
    QString m_error;
};

// Syncs a file (or a folder's entries) to the disk; false when it cannot.
bool syncToDisk(const QString& path);

}  // namespace gv::store
