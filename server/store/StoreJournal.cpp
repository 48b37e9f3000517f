/*
 * Keeps the store queue's records in an append-only journal file. Each write builds a body, wraps
 * it as size + CRC-32 + body through entry(), appends it at m_end and fsyncs it. The same body is
 * then replayed through apply() to update the in-memory slots, notes and mark. Opening replays the
 * whole file the same way and cuts off a torn tail. Records are read back from disk by slot
 * offsets. When released bytes pass m_compactAt, compact() writes a fresh file with the live state
 * and renames it over the old one.
 */
#include "server/store/StoreJournal.h"

#include "common/FileModes.h"
#include "common/model/CodePageText.h"
#include "common/model/TransLines.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace gv::store {

namespace {

// A size field above this is treated as damage, and replay stops there.
constexpr quint32 kMaxBody = 16u * 1024 * 1024;

// Builds the byte-wise lookup table for the reflected CRC-32 used in every entry header.
std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// Starts from all ones and inverts at the end, the usual CRC-32 convention, so the stored
// checksums match any standard CRC-32 of the body.
quint32 crc32(QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

template <class T>
void put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    // Every integer in the format is little-endian, regardless of the host.
    qToLittleEndian<T>(v, b);
    out.append(b, sizeof(T));
}

// Reads little-endian values and sized texts off a body; `ok` turns false past its end.
struct Reader {
    QByteArrayView bytes;
    qsizetype at = 0;
    bool ok = true;

    template <class T>
    T get()
    {
        // Failure is sticky: after one overrun, all later reads return zero or empty values and ok
        // stays false.
        if (!ok || at + qsizetype(sizeof(T)) > bytes.size()) {
            ok = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(bytes.data() + at);
        at += sizeof(T);
        return v;
    }
    QByteArrayView take(qsizetype n)
    {
        // A negative length also fails, so a wrong size cannot move the cursor backwards.
        if (!ok || n < 0 || at + n > bytes.size()) {
            ok = false;
            return {};
        }
        const QByteArrayView v = bytes.sliced(at, n);
        at += n;
        return v;
    }
};

QByteArray encoded(const model::TTransRecord& record)
{
    return model::toCodePage(model::encodeStoredRecord(record));
}

}  // namespace

bool syncToDisk(const QString& path)
{
    // Opened read-only, which also works for a folder; compact() uses this to persist the rename's
    // directory entry.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// On any failure the file is left closed with m_error set, so isOpen() is how callers detect a
// failed open.
TStoreJournal::TStoreJournal(const QString& path, qint64 compactAt) : m_file(path), m_compactAt(compactAt)
{
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered, kOwnerOnlyFile)) {
        m_error = m_file.errorString();
        return;
    }
    if (!load()) {
        // load() sets its own message only for a foreign file; any other failure takes the file's
        // error text.
        if (m_error.isEmpty())
            m_error = m_file.errorString();
        m_file.close();
    }
}

QByteArray TStoreJournal::entry(const QByteArray& body)
{
    QByteArray e;
    e.reserve(body.size() + 8);
    put<quint32>(e, quint32(body.size()));
    // The checksum covers the body only; the size is checked separately on replay.
    put<quint32>(e, crc32(body));
    e.append(body);
    return e;
}

QByteArray TStoreJournal::groupBody(const std::vector<model::TTransRecord>& records, const QByteArray& key,
                                    const QByteArray& value)
{
    // The layout must match what apply() parses for 'G': key, value, count, then sized record
    // lines.
    QByteArray body(1, 'G');
    put<quint16>(body, quint16(key.size()));
    body.append(key);
    put<quint16>(body, quint16(value.size()));
    body.append(value);
    put<quint32>(body, quint32(records.size()));
    for (const model::TTransRecord& r : records) {
        const QByteArray line = encoded(r);
        put<quint16>(body, quint16(line.size()));
        body.append(line);
    }
    return body;
}

bool TStoreJournal::apply(const QByteArray& body, qint64 offset)
{
    Reader in{body};
    const QByteArrayView first = in.take(1);
    const char type = first.isEmpty() ? '\0' : first[0];
    if (type == 'G') {
        const QByteArrayView key = in.take(in.get<quint16>());
        const QByteArrayView value = in.take(in.get<quint16>());
        const quint32 count = in.get<quint32>();
        std::vector<Slot> slots;
        for (quint32 i = 0; in.ok && i < count; ++i) {
            const quint16 size = in.get<quint16>();
            // The offset is taken before take() moves past the record, so it points at the
            // record's first byte in the file.
            const qint64 at = offset + in.at;
            in.take(size);
            slots.push_back({at, size});
        }
        // The body must be consumed exactly. Trailing or missing bytes reject the whole group, and
        // nothing is changed.
        if (!in.ok || in.at != body.size())
            return false;
        // A group with an empty key carries only records and leaves the notes unchanged.
        if (!key.isEmpty())
            m_notes[key.toByteArray()] = value.toByteArray();
        m_slots.insert(m_slots.end(), slots.begin(), slots.end());
        return true;
    }
    if (type == 'M') {
        m_mark = body.mid(1);
        return true;
    }
    if (type == 'X') {
        const quint64 count = in.get<quint64>();
        // Releasing more records than are held marks the body invalid, which ends replay at this
        // entry.
        if (!in.ok || in.at != body.size() || count > m_slots.size())
            return false;
        for (quint64 i = 0; i < count; ++i) {
            // The released sizes accumulate toward the compaction threshold.
            m_releasedBytes += m_slots.front().size;
            m_slots.pop_front();
        }
        m_mark.clear();
        return true;
    }
    return false;
}

bool TStoreJournal::load()
{
    const qint64 size = m_file.size();
    if (size == 0) {
        // A new, empty file gets the magic and is synced before any entry can follow it.
        if (m_file.write(Magic, MagicSize) != MagicSize || ::fsync(m_file.handle()) != 0)
            return false;
        m_end = MagicSize;
        return true;
    }
    const QByteArray all = m_file.readAll();
    if (all.size() != size)
        return false;
    if (size < MagicSize || std::memcmp(all.constData(), Magic, MagicSize) != 0) {
        // Torn while the magic went in: nothing was kept yet. Anything else is not ours.
        if (size < MagicSize && QByteArray(Magic).startsWith(all)) {
            m_dropped = size;
            if (!m_file.resize(0) || !m_file.seek(0) || m_file.write(Magic, MagicSize) != MagicSize ||
                ::fsync(m_file.handle()) != 0)
                return false;
            m_end = MagicSize;
            return true;
        }
        m_error = QStringLiteral("not a store journal");
        return false;
    }
    qint64 at = MagicSize;
    while (at + 8 <= size) {
        const quint32 bodySize = qFromLittleEndian<quint32>(all.constData() + at);
        const quint32 crc = qFromLittleEndian<quint32>(all.constData() + at + 4);
        // A zero size, an oversized body or one running past the file's end is treated as the torn
        // end of the journal.
        if (bodySize == 0 || bodySize > kMaxBody || at + 8 + qint64(bodySize) > size)
            break;
        const QByteArray body = all.mid(at + 8, bodySize);
        if (crc32(body) != crc)
            break;
        // A body that passes its checksum but does not parse ends the journal too.
        const auto slots = m_slots;
        const auto notes = m_notes;
        const QByteArray mark = m_mark;
        const qint64 released = m_releasedBytes;
        if (!apply(body, at + 8)) {
            m_slots = slots;
            m_notes = notes;
            m_mark = mark;
            m_releasedBytes = released;
            break;
        }
        at += 8 + bodySize;
    }
    // at is the end of the last whole entry. Everything after it is cut and synced away, so new
    // entries follow directly.
    m_end = at;
    m_dropped = size - at;
    if (m_dropped > 0 && (!m_file.resize(at) || ::fsync(m_file.handle()) != 0))
        return false;
    return true;
}

bool TStoreJournal::writeEntry(const QByteArray& body)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray e = entry(body);
    // Writing always starts at m_end, which overwrites any bytes left from an earlier failed
    // write.
    if (!m_file.seek(m_end) || m_file.write(e) != e.size() || ::fsync(m_file.handle()) != 0) {
        // What did go in is cut off again, so the next entry follows the last whole one.
        m_file.resize(m_end);
        return false;
    }
    m_end += e.size();
    return true;
}

bool TStoreJournal::append(const model::TTransRecord& record)
{
    return appendGroup({record}, {}, {});
}

bool TStoreJournal::appendGroup(const std::vector<model::TTransRecord>& records, const QByteArray& key,
                                const QByteArray& value)
{
    // Nothing to record, so no entry is written; this still reports success.
    if (records.empty() && key.isEmpty())
        return true;
    const QByteArray body = groupBody(records, key, value);
    // The body's offset is taken before writeEntry moves m_end past the entry; the 8 skips the
    // size and CRC fields.
    const qint64 bodyAt = m_end + 8;
    if (!writeEntry(body))
        return false;
    // Memory is updated only after the entry is synced, so the in-memory state never runs ahead of
    // the disk.
    apply(body, bodyAt);
    return true;
}

bool TStoreJournal::read(std::size_t from, std::size_t count, std::deque<model::TTransRecord>& out)
{
    // The range must lie within the records not yet released, or nothing is read.
    if (!m_file.isOpen() || from + count > m_slots.size())
        return false;
    std::deque<model::TTransRecord> got;
    for (std::size_t i = from; i < from + count; ++i) {
        const Slot s = m_slots[i];
        if (!m_file.seek(s.offset))
            return false;
        const QByteArray bytes = m_file.read(s.size);
        if (bytes.size() != s.size)
            return false;
        // Records are collected in got first, so out only receives them when all of them were
        // read.
        got.push_back(model::decodeStoredRecord(model::fromCodePage(bytes)));
    }
    std::move(got.begin(), got.end(), std::back_inserter(out));
    return true;
}

bool TStoreJournal::release(std::size_t count)
{
    if (!m_file.isOpen())
        return false;
    // A count above the number held is clamped. For example, releasing 10 with 3 held writes 3.
    count = std::min(count, m_slots.size());
    // With nothing to release and no mark to clear, no entry is needed.
    if (count == 0 && m_mark.isEmpty())
        return true;
    QByteArray body(1, 'X');
    put<quint64>(body, quint64(count));
    if (!writeEntry(body))
        return false;
    apply(body, m_end - body.size());
    // Compaction runs once released records take m_compactAt bytes (1 MiB by default), or when
    // nothing is held but the file itself has reached that size.
    if (m_releasedBytes >= m_compactAt || (m_slots.empty() && m_end >= m_compactAt))
        compact();  // a failure leaves the longer file, which is still whole
    return true;
}

bool TStoreJournal::setMark(const QByteArray& mark)
{
    // An unchanged mark writes nothing and reports whether the journal is usable.
    if (mark == m_mark)
        return m_file.isOpen();
    if (!writeEntry(QByteArray(1, 'M') + mark))
        return false;
    m_mark = mark;
    return true;
}

// Rewrites the journal with only what is not released: the notes, the
// records and the mark, beside it; synced, then renamed over it.
bool TStoreJournal::compact()
{
    const QString path = m_file.fileName();
    const QString next = path + QStringLiteral(".new");
    QFile out(next);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
        return false;
    QByteArray bytes(Magic, MagicSize);
    for (const auto& [key, value] : m_notes)
        bytes.append(entry(groupBody({}, key, value)));
    std::deque<model::TTransRecord> records;
    // The live records are read back from the old file before it is replaced.
    if (!read(0, m_slots.size(), records))
        return false;
    // In groups of up to 256 records.
    for (std::size_t i = 0; i < records.size(); i += 256) {
        const std::vector<model::TTransRecord> part(records.begin() + std::ptrdiff_t(i),
                                                    records.begin() + std::ptrdiff_t(std::min(i + 256, records.size())));
        bytes.append(entry(groupBody(part, {}, {})));
    }
    if (!m_mark.isEmpty())
        bytes.append(entry(QByteArray(1, 'M') + m_mark));
    if (out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0) {
        out.close();
        QFile::remove(next);
        return false;
    }
    out.close();
    // The rename replaces the journal in one step. Before it, a crash leaves the old file whole;
    // after it, the new one.
    if (::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(next);
        return false;
    }
    // The folder is synced so the rename itself survives a power cut.
    syncToDisk(QFileInfo(path).absolutePath());
    m_file.close();
    // The in-memory state is cleared because load() rebuilds it from the new file, including the
    // new slot offsets.
    m_slots.clear();
    m_notes.clear();
    m_mark.clear();
    m_releasedBytes = 0;
    m_end = 0;
    // If reopening fails, the journal stays closed with an error, and later calls return false.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !load()) {
        m_file.close();
        m_error = QStringLiteral("cannot open the journal again after trimming it");
        return false;
    }
    return true;
}

}  // namespace gv::store
