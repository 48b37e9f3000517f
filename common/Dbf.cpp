/*
 * Reads and writes dBASE tables through Table::Impl, which holds the open device (a QFile or an
 * in-memory QBuffer), the parsed layout, the memo file and two buffers. Reads go through a
 * read-ahead window of whole records. Appends gather in pending and are written by spill(): first
 * the records with an end marker, then the new count and date. In-place edits call spill() first,
 * so every record number they touch is on disk. Each write empties the window. pack() writes a new
 * file through QSaveFile and reopens it in place of the old device.
 */
#include "common/Dbf.h"

#include "common/FileLookup.h"

#include "common/Clock.h"
#include "common/DbfFormat.h"
#include "common/DbfMemo.h"
#include "common/FileModes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace gv::dbf {

using detail::Layout;
using detail::MemoFile;

namespace {

// Appended records are gathered up to this size before they are written.
constexpr qsizetype kAppendBuffer = 64 * 1024;
// Records are read in windows of about this size.
constexpr qsizetype kReadWindow = 64 * 1024;

}  // namespace

// State of one open table. Every Table call goes through live(), which throws once the device is
// gone, so a closed or moved-from Table raises DbfError instead of using a null pointer.
struct Table::Impl {
    QString path;
    Mode mode = Mode::ReadOnly;
    std::unique_ptr<QIODevice> dev;
    QFile* file = nullptr;  // dev, when the table is a file
    // Record numbers at or beyond layout.recordCount index into pending; count() adds the two.
    Layout layout;          // recordCount: records on disk
    // The count the header declared at load, kept even when load() lowers layout.recordCount to
    // what the file holds.
    std::uint32_t headerCount = 0;
    MemoFile memo;
    const IClock* clock = nullptr;
    // Set by in-place edits or by a lowered count; flush() then writes the date and count once,
    // not once per edit.
    bool headerDirty = false;

    QByteArray pending;  // appended records not yet written
    std::uint32_t pendingCount = 0;

    // Mutable so that const reads can refill it; windowStart -1 marks it empty.
    mutable QByteArray window;  // records read ahead
    mutable qint64 windowStart = -1;

    static const Impl& live(const std::unique_ptr<Impl>& d)
    {
        if (!d || !d->dev)
            throw DbfError(QStringLiteral("table is closed"));
        return *d;
    }
    static Impl& live(std::unique_ptr<Impl>& d)
    {
        if (!d || !d->dev)
            throw DbfError(QStringLiteral("table is closed"));
        return *d;
    }

    qint64 offsetOf(std::uint32_t recNo) const
    {
        // Example: with a 97-byte header and 25-byte records, record 4 starts at 97 + 4*25 = 197.
        // Widening recNo to qint64 keeps large tables from overflowing.
        return layout.headerLength + static_cast<qint64>(recNo) * layout.recordLength;
    }
    std::uint32_t count() const { return layout.recordCount + pendingCount; }
    // Header dates come from the clock given to setClock(); without one, from the system date.
    QDate today() const { return (clock ? clock->now() : QDateTime::currentDateTime()).date(); }

    [[noreturn]] void fail(const QString& what) const
    {
        throw DbfError(QStringLiteral("%1: %2").arg(path, what));
    }

    [[noreturn]] void failFormat(const QString& what) const
    {
        throw DbfFormatError(QStringLiteral("%1: %2").arg(path, what));
    }

    void checkRecord(std::uint32_t recNo) const
    {
        if (recNo >= count())
            fail(QStringLiteral("record %1 out of range (%2 records)").arg(recNo).arg(count()));
    }

    void checkWritable() const
    {
        if (mode != Mode::ReadWrite)
            fail(QStringLiteral("table is open read-only"));
    }

    void writeAt(qint64 offset, QByteArrayView bytes)
    {
        // Emptying the window before the write means a later read fetches the bytes just written
        // instead of stale ones.
        window.clear();
        windowStart = -1;
        if (!dev->seek(offset) || dev->write(bytes.data(), bytes.size()) != bytes.size())
            fail(QStringLiteral("write failed: %1").arg(dev->errorString()));
    }

    void writeDateAndCount()
    {
        const QDate date = today();
        // The update date and the record count follow the version byte at offset 0; both are
        // rewritten together.
        writeAt(1, detail::dateAndCount(date, layout.recordCount));
        layout.lastUpdate = date;
        headerDirty = false;
    }

    // Writes the appended records and their end marker, then the count that
    // covers them: a reader sees either the old count or the new records.
    void spill()
    {
        if (pendingCount == 0)
            return;
        // The end marker goes out in the same write as the new records, so the file ends properly
        // before the count grows.
        pending.append(detail::kEofMarker);
        try {
            writeAt(offsetOf(layout.recordCount), pending);
        } catch (const DbfError&) {
            pending.chop(1);  // the records stay pending; the count still covers only what was written
            throw;
        }
        // The count grows only after the records are on disk; writeDateAndCount() then stores it.
        layout.recordCount += pendingCount;
        pending.clear();
        pendingCount = 0;
        writeDateAndCount();
    }

    // Returns a view into pending for an unwritten append, otherwise into the window; the view
    // lasts only until the next refill or write.
    QByteArrayView record(std::uint32_t recNo) const
    {
        checkRecord(recNo);
        const int rl = layout.recordLength;
        // Example: 10 records on disk, 2 pending, recNo 11: the slice starts at (11 - 10) * rl in
        // pending.
        if (recNo >= layout.recordCount)
            return QByteArrayView(pending).sliced(static_cast<qsizetype>(recNo - layout.recordCount) * rl, rl);
        const qint64 off = offsetOf(recNo);
        // Refills when the record does not lie wholly inside the current window.
        if (windowStart < 0 || off < windowStart || off + rl > windowStart + window.size()) {
            // Whole records, at least one, never past the last counted record. With rl = 100 that
            // is 65536 / 100 = 655 records, or fewer near the end.
            const qint64 records = std::min<qint64>(std::max<qint64>(kReadWindow / rl, 1), layout.recordCount - recNo);
            // Reset before reading so that a failed seek or short read does not leave a window
            // marked valid.
            windowStart = -1;
            if (!dev->seek(off))
                fail(QStringLiteral("cannot seek to record %1").arg(recNo));
            window = dev->read(records * rl);
            // Only the requested record must be whole. A shorter read just gives a window with
            // fewer records, and the check above allows for that.
            if (window.size() < rl)
                fail(QStringLiteral("record %1 is cut short").arg(recNo));
            windowStart = off;
        }
        return QByteArrayView(window).sliced(off - windowStart, rl);
    }

    void encodeField(std::size_t i, QStringView value, char* dest)
    {
        const Field& f = layout.fields[i];
        if (f.type == FieldType::Memo) {
            // The memo text goes to the .DBT; only its 10-byte reference is put into the record.
            const QByteArray ref = memo.write(value, *layout.codePage);
            std::memcpy(dest, ref.constData(), 10);
        } else {
            detail::encodeValue(f, value, dest, *layout.codePage);
        }
    }

    void encodeRecord(const QStringList& values, char* dest)
    {
        // More values than fields is an error. Fields with no value are encoded from an empty
        // value, which leaves them blank.
        if (values.size() > static_cast<qsizetype>(layout.fields.size()))
            fail(QStringLiteral("%1 values for %2 fields").arg(values.size()).arg(layout.fields.size()));
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const auto idx = static_cast<qsizetype>(i);
            // Field data starts after the one-byte deletion flag, hence the + 1.
            encodeField(i, idx < values.size() ? QStringView(values[idx]) : QStringView(), dest + 1 + layout.offsets[i]);
        }
    }

    int indexOf(const QString& name) const
    {
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            if (layout.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }

    int requireField(const QString& name) const
    {
        const int i = indexOf(name);
        if (i < 0)
            fail(QStringLiteral("no field %1").arg(name));
        return i;
    }

    // Reads and checks the header of dev, whose size is size.
    void load(qint64 size)
    {
        // The fixed header part gives the full header length. A smaller length counts as the fixed
        // size, and a length past the end of the file is not read, so parseHeader gets only the
        // fixed part.
        const QByteArray first = dev->read(detail::kHeaderSize);
        if (first.size() < detail::kHeaderSize)
            failFormat(QStringLiteral("truncated header (%1 bytes)").arg(first.size()));
        const int hl = std::max(detail::headerLengthOf(first), detail::kHeaderSize);
        QByteArray header = first;
        if (hl > detail::kHeaderSize && hl <= size)
            header += dev->read(hl - detail::kHeaderSize);
        try {
            layout = detail::parseHeader(header, size);
        } catch (const DbfError& e) {
            // Rethrown as DbfFormatError so that a malformed file is told apart from one that
            // cannot be opened.
            failFormat(e.message());
        }
        headerCount = layout.recordCount;
        // Example: a 1000-byte file with a 100-byte header and 50-byte records holds (1000 - 100)
        // / 50 = 18 whole records; a header claiming 20 is cut to 18.
        const qint64 available = (size - layout.headerLength) / layout.recordLength;
        if (available < layout.recordCount) {
            // Keep what the file holds; a writer fixes the count on its next write.
            layout.recordCount = static_cast<std::uint32_t>(available);
            // Only a writer marks the header for rewriting; a read-only table just uses the lower
            // count.
            headerDirty = mode == Mode::ReadWrite;
        }
    }
};

Table::Table(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Table::Table(Table&&) noexcept = default;
// close() flushes this table's pending records before d is replaced. A DbfError from it is
// swallowed, because the operator is noexcept.
Table& Table::operator=(Table&& other) noexcept
{
    if (this != &other) {
        try {
            close();
        } catch (const DbfError&) {  // the moved-over table is gone either way
        }
        d = std::move(other.d);
    }
    return *this;
}

Table::~Table()
{
    try {
        close();
    } catch (const DbfError&) {  // a destructor must not throw; flush() first to see errors
    }
}

// The layout is built first, so an exception from makeLayout leaves any existing file in place.
// Then the header and end marker are written, an empty .DBT is created when a memo column exists,
// and the table is reopened read-write through open().
Table Table::create(const QString& path, const std::vector<Field>& fields)
{
    Layout layout = detail::makeLayout(fields);
    removeTable(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
        throw DbfError(QStringLiteral("%1: cannot create: %2").arg(path, f.errorString()));
    // The system date is used because no clock can be set before the table exists.
    QByteArray bytes = detail::headerBytes(layout, QDate::currentDate());
    bytes.append(detail::kEofMarker);
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw DbfError(QStringLiteral("%1: cannot write: %2").arg(path, f.errorString()));
    f.close();
    if (layout.hasMemo)
        MemoFile::create(MemoFile::companionPath(path, "DBT"));
    return open(path, Mode::ReadWrite);
}

Table Table::open(const QString& requested, Mode mode)
{
    auto d = std::make_unique<Impl>();
    // The stored path may differ in case from the one asked for; later messages and pack() use the
    // stored path.
    d->path = resolvePathNoCase(requested);
    d->mode = mode;
    auto file = std::make_unique<QFile>(d->path);
    if (!file->exists())
        throw DbfError(QStringLiteral("%1: file not found").arg(requested));
    // Unbuffered, so writes reach the file at once and reads see them; the window does the
    // read-ahead instead.
    const auto openMode = (mode == Mode::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
    if (!file->open(openMode))
        throw DbfError(QStringLiteral("%1: cannot open: %2").arg(d->path, file->errorString()));
    d->file = file.get();
    d->dev = std::move(file);
    d->load(d->file->size());
    if (d->layout.hasMemo)
        d->memo.openFile(MemoFile::companionPath(d->path, "DBT"), mode == Mode::ReadWrite);
    return Table(std::move(d));
}

// file stays null, so zap() refuses this table; mode stays ReadOnly, so every write throws.
Table Table::openBytes(const QByteArray& dbf, const QByteArray& memo)
{
    auto d = std::make_unique<Impl>();
    d->path = QStringLiteral("(memory)");
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(dbf);
    buffer->open(QIODevice::ReadOnly);
    d->dev = std::move(buffer);
    d->load(dbf.size());
    if (d->layout.hasMemo) {
        // A memo column without .DBT bytes is refused at open, not on the first read.
        if (memo.isEmpty())
            d->fail(QStringLiteral("memo file is missing"));
        d->memo.openBytes(memo);
    }
    return Table(std::move(d));
}


// Each accessor goes through live(), so a call after close() or after a move throws DbfError.
const QString& Table::path() const { return Impl::live(d).path; }
const std::vector<Field>& Table::fields() const { return Impl::live(d).layout.fields; }
int Table::fieldIndex(const QString& name) const { return Impl::live(d).indexOf(name); }
std::uint32_t Table::recordCount() const { return Impl::live(d).count(); }
std::uint32_t Table::headerRecordCount() const { return Impl::live(d).headerCount; }
int Table::recordLength() const { return Impl::live(d).layout.recordLength; }
std::uint8_t Table::languageDriver() const { return Impl::live(d).layout.languageDriver; }
const codepage::CodePage& Table::codePage() const { return *Impl::live(d).layout.codePage; }
QDate Table::lastUpdate() const { return Impl::live(d).layout.lastUpdate; }
void Table::setClock(const IClock* clock) { Impl::live(d).clock = clock; }

Row Table::read(std::uint32_t recNo) const
{
    const Impl& t = Impl::live(d);
    const QByteArrayView rec = t.record(recNo);
    Row row;
    row.deleted = rec[0] == detail::kDeleted;
    row.values.reserve(static_cast<qsizetype>(t.layout.fields.size()));
    for (std::size_t i = 0; i < t.layout.fields.size(); ++i) {
        const Field& f = t.layout.fields[i];
        const QByteArrayView raw = rec.sliced(1 + t.layout.offsets[i], f.width);
        if (f.type != FieldType::Memo) {
            row.values.append(detail::decodeValue(f, raw, *t.layout.codePage));
            continue;
        }
        const QByteArray ref = raw.toByteArray();  // the memo read may move the window
        try {
            row.values.append(t.memo.read(ref, *t.layout.codePage));
        } catch (const DbfError& e) {
            // The memo error is rethrown with the record and field named; fail() adds the path in
            // front.
            t.fail(QStringLiteral("record %1, field %2: %3").arg(recNo).arg(f.name, e.message()));
        }
    }
    return row;
}

QString Table::value(std::uint32_t recNo, const QString& field) const
{
    const Impl& t = Impl::live(d);
    const int i = t.requireField(field);
    // The whole row is decoded, memo fields included, to return one value.
    return read(recNo).values.at(i);
}

bool Table::isDeleted(std::uint32_t recNo) const
{
    // Looks only at the flag byte and decodes no field.
    return Impl::live(d).record(recNo)[0] == detail::kDeleted;
}

QByteArrayView Table::recordBytes(std::uint32_t recNo) const
{
    // For a pending record the view points into the append buffer, which a later append may
    // reallocate.
    return Impl::live(d).record(recNo);
}

void Table::append(const QStringList& values)
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    // The count includes pending records, so the limit applies to what the table will hold.
    if (t.count() == UINT32_MAX)
        t.fail(QStringLiteral("table is full"));
    // The record is encoded straight into pending. On any exception the partial record is cut off,
    // so pending always holds whole records.
    const qsizetype start = t.pending.size();
    t.pending.resize(start + t.layout.recordLength);
    char* rec = t.pending.data() + start;
    rec[0] = detail::kLive;
    try {
        t.encodeRecord(values, rec);
    } catch (...) {
        t.pending.truncate(start);
        throw;
    }
    ++t.pendingCount;
    // Once about 64 KiB have gathered, they are written together with the new count.
    if (t.pending.size() >= kAppendBuffer)
        t.spill();
}

void Table::appendRecord(QByteArrayView fieldBytes)
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    // fieldBytes excludes the flag byte, so it must be one byte shorter than a record.
    if (fieldBytes.size() != t.layout.recordLength - 1)
        t.fail(QStringLiteral("record of %1 bytes, expected %2").arg(fieldBytes.size()).arg(t.layout.recordLength - 1));
    if (t.count() == UINT32_MAX)
        t.fail(QStringLiteral("table is full"));
    t.pending.append(detail::kLive);
    t.pending.append(fieldBytes.data(), fieldBytes.size());
    ++t.pendingCount;
    if (t.pending.size() >= kAppendBuffer)
        t.spill();
}

void Table::update(std::uint32_t recNo, const QStringList& values)
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    t.checkRecord(recNo);
    // Writing the pending appends first puts recNo on disk, so offsetOf() is valid for it.
    t.spill();
    QByteArray rec(t.layout.recordLength, ' ');
    // The old deletion flag is kept; the blank-filled fields are then encoded over.
    rec[0] = t.record(recNo)[0];
    t.encodeRecord(values, rec.data());
    t.writeAt(t.offsetOf(recNo), rec);
    // The count does not change, but flush() will bring the header date up to date.
    t.headerDirty = true;
}

void Table::setValue(std::uint32_t recNo, const QString& field, const QString& value)
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    t.checkRecord(recNo);
    const int i = t.requireField(field);
    const auto idx = static_cast<std::size_t>(i);
    t.spill();
    // Only this field's bytes are rewritten, at the record offset plus flag plus field offset.
    QByteArray bytes(t.layout.fields[idx].width, ' ');
    t.encodeField(idx, value, bytes.data());
    t.writeAt(t.offsetOf(recNo) + 1 + t.layout.offsets[idx], bytes);
    t.headerDirty = true;
}

void Table::markDeleted(std::uint32_t recNo, bool deleted)
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    t.checkRecord(recNo);
    t.spill();
    const char flag = deleted ? detail::kDeleted : detail::kLive;
    t.writeAt(t.offsetOf(recNo), QByteArrayView(&flag, 1));
    t.headerDirty = true;
}

void Table::pack()
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    t.spill();
    // The packed table goes to a new file that then replaces the old one, so
    // a failure half-way leaves the old table whole.
    QSaveFile out(t.path);
    if (!out.open(QIODevice::WriteOnly))
        t.fail(QStringLiteral("cannot write packed table: %1").arg(out.errorString()));
    // A header with count 0 goes out first and is rewritten at the end with the real count. The
    // check on the rewrite requires that it has the same length.
    Layout packed = t.layout;
    packed.recordCount = 0;
    const QByteArray emptyHeader = detail::headerBytes(packed, t.today());
    out.write(emptyHeader);
    QByteArray chunk;
    // record() reads the old device, while output goes to the QSaveFile, so the window stays valid
    // throughout the loop.
    for (std::uint32_t i = 0; i < t.layout.recordCount; ++i) {
        const QByteArrayView rec = t.record(i);
        if (rec[0] == detail::kDeleted)
            continue;
        chunk.append(rec.data(), rec.size());
        ++packed.recordCount;
        if (chunk.size() >= kAppendBuffer) {
            out.write(chunk);
            chunk.clear();
        }
    }
    chunk.append(detail::kEofMarker);
    out.write(chunk);
    // commit() fails if any earlier write failed, and then the old file stays in place.
    if (!out.seek(0) || out.write(detail::headerBytes(packed, t.today())) != emptyHeader.size() || !out.commit())
        t.fail(QStringLiteral("cannot write packed table: %1").arg(out.errorString()));

    auto file = std::make_unique<QFile>(t.path);
    // If the reopen below fails, dev stays null and every later call throws "table is closed".
    t.dev.reset();
    t.file = nullptr;
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        t.fail(QStringLiteral("cannot reopen packed table: %1").arg(file->errorString()));
    t.file = file.get();
    t.dev = std::move(file);
    // The record count and date are now those of the packed file; offsets computed from the old
    // file no longer hold, hence the emptied window.
    packed.headerLength = static_cast<int>(emptyHeader.size());
    packed.lastUpdate = t.today();
    t.layout = packed;
    t.headerCount = packed.recordCount;
    t.window.clear();
    t.windowStart = -1;
    t.headerDirty = false;
}

void Table::zap()
{
    Impl& t = Impl::live(d);
    t.checkWritable();
    // Pending appends are dropped, not written.
    t.pending.clear();
    t.pendingCount = 0;
    // Only a file-backed table can be truncated; the file is cut back to its header.
    if (!t.file || !t.file->resize(t.layout.headerLength))
        t.fail(QStringLiteral("cannot empty table"));
    t.layout.recordCount = 0;
    // The end marker follows the header directly; the zero count and today's date are written
    // next.
    t.writeAt(t.layout.headerLength, QByteArrayView(&detail::kEofMarker, 1));
    t.writeDateAndCount();
    if (t.layout.hasMemo)
        t.memo.reset();
}

void Table::flush()
{
    // Does nothing on a closed or read-only table, so close() and the destructor can call it
    // without checks.
    if (!d || !d->dev || d->mode != Mode::ReadWrite)
        return;
    d->spill();
    // spill() already rewrote the header when appends were pending; this covers edits made in
    // place.
    if (d->headerDirty)
        d->writeDateAndCount();
}

void Table::close()
{
    if (!d || !d->dev)
        return;
    // If flush() throws, the device stays open. Otherwise the device and memo file are released
    // and d is kept, so live() throws on later calls.
    flush();
    d->dev.reset();
    d->file = nullptr;
    d->memo.close();
}

void removeTable(const QString& path)
{
    // Companion names are derived from the path as resolved on disk. Failures to remove are
    // ignored.
    const QString dbf = resolvePathNoCase(path);
    QFile::remove(dbf);
    for (const char* suffix : {"MDX", "DBT"}) {
        const QString companion = MemoFile::companionPath(dbf, suffix);
        if (QFileInfo::exists(companion))
            QFile::remove(companion);
    }
}

}  // namespace gv::dbf
