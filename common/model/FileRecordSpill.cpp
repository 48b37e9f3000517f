/*
 * Keeps a queue of transaction records in one file: a 128-byte header with eight magic bytes, the
 * released-record count (head) at offset 8, the mark's length at 16 and the mark from 18, then
 * records of StoredRecordLineLength bytes each. The constructor opens the file and load() checks
 * or repairs it. append() writes the header lazily before the first record, read() counts records
 * from the head, and release() moves the head forward, empties the file or compacts it. m_head,
 * m_count and m_mark mirror the header and are restored when a header write fails.
 */
#include "common/model/FileRecordSpill.h"

#include "common/FileModes.h"
#include "common/model/TransLines.h"
#include "common/model/CodePageText.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace gv::model {

namespace {

constexpr char kMagic[8] = {'G', 'V', 'S', 'P', 'I', 'L', 'L', '2'};
constexpr qint64 kRecord = StoredRecordLineLength;
// Released records are cut from the front of the file once they take this much room.
constexpr qint64 kCompactAt = 1024 * 1024;

// Records pass through the code page so each one takes exactly kRecord bytes, which every offset
// computation relies on.
QByteArray encoded(const TTransRecord& record)
{
    return toCodePage(encodeStoredRecord(record));
}

TTransRecord decoded(QByteArrayView bytes)
{
    return decodeStoredRecord(fromCodePage(bytes));
}

// Zero-filled buffer of HeaderSize bytes; callers keep the mark within MaxMark (110 bytes) so it
// ends inside the header, and the unused bytes stay zero.
QByteArray headerBytes(quint64 head, const QByteArray& mark)
{
    QByteArray h(FileRecordSpill::HeaderSize, '\0');
    std::memcpy(h.data(), kMagic, sizeof kMagic);
    qToLittleEndian<quint64>(head, h.data() + 8);
    qToLittleEndian<quint16>(quint16(mark.size()), h.data() + 16);
    std::memcpy(h.data() + 18, mark.constData(), std::size_t(mark.size()));
    return h;
}

}  // namespace

// When load() fails the file is closed again, so isOpen() reports false and every operation
// returns false.
FileRecordSpill::FileRecordSpill(const QString& path) : m_file(path)
{
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered, kOwnerOnlyFile) && !load())
        m_file.close();
}

// The index counts live records: with head 3, index 0 sits at 128 + 3 × 187 = 689.
qint64 FileRecordSpill::offsetOf(std::size_t index) const
{
    return HeaderSize + qint64(m_head + index) * kRecord;
}

bool FileRecordSpill::load()
{
    const qint64 size = m_file.size();
    // An empty file has no header yet, and the state stays all zero.
    if (size == 0)
        return true;
    const QByteArray first = m_file.read(std::min<qint64>(size, HeaderSize));
    if (first.size() >= qsizetype(sizeof kMagic) && std::memcmp(first.constData(), kMagic, sizeof kMagic) == 0) {
        if (first.size() < HeaderSize)  // torn while the first record went in
            return m_file.resize(0);
        const quint64 head = qFromLittleEndian<quint64>(first.constData() + 8);
        // The stored mark length is capped at MaxMark so a bad value cannot read past the header.
        const int markSize = std::min<int>(qFromLittleEndian<quint16>(first.constData() + 16), int(MaxMark));
        // whole counts complete records, released ones included, and a head at or past it leaves
        // nothing live; e.g. size 552 gives (552 − 128) / 187 = 2 records, and the 50 trailing
        // bytes are cut below.
        const quint64 whole = quint64((size - HeaderSize) / kRecord);
        if (head >= whole)
            return m_file.resize(0);
        m_head = head;
        m_count = std::size_t(whole - head);
        m_mark = first.mid(18, markSize);
        // Drop a torn last record.
        return m_file.resize(HeaderSize + qint64(whole) * kRecord);
    }
    // Bare records of an older version: taken over under a header.
    const qint64 whole = size / kRecord;
    // A file without the magic is read as headerless records; fewer than 187 bytes hold none, so
    // the file is emptied.
    if (whole == 0)
        return m_file.resize(0);
    if (!m_file.seek(0))
        return false;
    const QByteArray records = m_file.read(whole * kRecord);
    if (records.size() != whole * kRecord)
        return false;
    // The records are rewritten behind a fresh header (head 0, no mark) through QSaveFile, so the
    // file is replaced only once the whole copy commits; the handle is then reopened on the new
    // file.
    QSaveFile out(m_file.fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(headerBytes(0, {})) != HeaderSize ||
        out.write(records) != records.size() || !out.commit())
        return false;
    m_file.close();
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    m_count = std::size_t(whole);
    return true;
}

// Rewrites the whole header at offset 0 each time; with the file unbuffered, QFile keeps no bytes
// back.
bool FileRecordSpill::writeHeader()
{
    const QByteArray h = headerBytes(m_head, m_mark);
    return m_file.seek(0) && m_file.write(h) == h.size();
}

bool FileRecordSpill::append(const TTransRecord& record)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = encoded(record);
    // An all-zero state means the file is empty, so the header goes in before the first record; if
    // that fails the file is cut back to empty.
    const bool empty = m_count == 0 && m_head == 0 && m_mark.isEmpty();  // no header yet
    if (empty && !writeHeader()) {
        m_file.resize(0);
        return false;
    }
    const qint64 end = offsetOf(m_count);
    // A failed or short write is cut back to the old end, so no partial record is left for a later
    // read.
    if (!m_file.seek(end) || m_file.write(bytes) != bytes.size()) {
        m_file.resize(end);
        return false;
    }
    ++m_count;
    return true;
}

bool FileRecordSpill::read(std::size_t from, std::size_t count, std::deque<TTransRecord>& out)
{
    // from and count are relative to the head, and the range must lie inside the live records.
    if (!m_file.isOpen() || from + count > m_count)
        return false;
    if (count == 0)
        return true;
    if (!m_file.seek(offsetOf(from)))
        return false;
    // Reads at most 4096 records (765,952 bytes) at a time to bound the buffer.
    constexpr std::size_t chunk = 4096;
    // Records are gathered locally so out stays untouched when any chunk fails.
    std::deque<TTransRecord> got;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(chunk, count - done);
        const QByteArray bytes = m_file.read(qint64(n) * kRecord);
        if (bytes.size() != qint64(n) * kRecord)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            got.push_back(decoded(QByteArrayView(bytes).sliced(qsizetype(i) * kRecord, kRecord)));
        done += n;
    }
    std::move(got.begin(), got.end(), std::back_inserter(out));
    return true;
}

bool FileRecordSpill::release(std::size_t count)
{
    if (!m_file.isOpen())
        return false;
    // Releasing more than exist is clamped. Every release clears the mark, so a zero-count release
    // still rewrites the header when a mark is set.
    count = std::min(count, m_count);
    if (count == 0 && m_mark.isEmpty())
        return true;
    // The old values are kept to restore the in-memory state if the file cannot be brought up to
    // date.
    const quint64 head = m_head;
    const std::size_t remaining = m_count;
    const QByteArray mark = m_mark;
    m_head += count;
    m_count -= count;
    m_mark.clear();
    // With nothing live the file is cut to zero bytes, header included; the next append writes a
    // new header.
    if (m_count == 0) {
        m_head = 0;
        if (m_file.resize(0))
            return true;
    } else if (qint64(m_head) * kRecord >= kCompactAt && m_head >= m_count) {
        // Compacts once the released prefix reaches 1 MiB and is at least as large as the live
        // part, e.g. head 5608 (1,048,696 bytes) with at most 5608 live records.
        if (compact())
            return true;
    }
    // When truncating or compacting fails, the new head is still written to the header so the
    // released records stay skipped.
    if (writeHeader())
        return true;
    m_head = head;
    m_count = remaining;
    m_mark = mark;
    return false;
}

// Rewrites the file without the released records (beside it, then renamed over it).
bool FileRecordSpill::compact()
{
    // offsetOf(0) is the first live record; the new file starts with head 0 and the current mark,
    // and the copy uses 64 KiB reads.
    if (!m_file.seek(offsetOf(0)))
        return false;
    QSaveFile out(m_file.fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(headerBytes(0, m_mark)) != HeaderSize)
        return false;
    // A short read before all live bytes are copied ends the compaction without replacing the
    // file.
    for (qint64 left = qint64(m_count) * kRecord; left > 0;) {
        const QByteArray bytes = m_file.read(std::min<qint64>(left, 64 * 1024));
        if (bytes.isEmpty() || out.write(bytes) != bytes.size())
            return false;
        left -= bytes.size();
    }
    if (!out.commit())
        return false;
    m_file.close();
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;  // the records are in the new file; the next open finds them
    m_head = 0;
    return true;
}

// Marks longer than MaxMark are refused. An empty mark on an empty file writes nothing, so the
// file stays at zero bytes; any other mark writes the header, even with no records.
bool FileRecordSpill::setMark(const QByteArray& mark)
{
    if (!m_file.isOpen() || mark.size() > MaxMark)
        return false;
    const QByteArray old = m_mark;
    m_mark = mark;
    if (m_file.size() == 0 && m_mark.isEmpty())
        return true;
    if (writeHeader())
        return true;
    m_mark = old;
    return false;
}

}  // namespace gv::model
