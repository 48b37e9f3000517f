/*
 * Reads and changes a .zlb archive. openArchive checks the CRC of the whole body against the
 * trailer and loads the directory into m_members. Every change (add, replace, update, delete) goes
 * through rewrite. rewrite streams the kept members and the new sources into a QSaveFile through
 * Writer, appends the directory and the trailer, commits, and then reopens the file so that
 * m_members and the offsets match what is on disk. Reading goes through MemberReader, which feeds
 * a member's data to a sink, stored or inflated, mapped or in blocks, while computing its CRC.
 * Failures are thrown by fail as ArchiveError with translated text. An archive from createArchive
 * exists only as a name, marked by m_new, until the first add writes it.
 */
#include "archive/TZLBArchive.h"

#include "common/CodePage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace gv::archive {

namespace {

// The block size for reading and copying file data; MemberReader also uses multiples of it.
constexpr qint64 BlockSize = 64 * 1024;
// Offsets and sizes are stored as 32-bit fields, so no position or member size may exceed this
// value.
constexpr qint64 MaxOffset = std::numeric_limits<std::uint32_t>::max();
// Deflate never shrinks data by more than about 1032:1; a directory that
// claims more records than that is damaged.
constexpr qint64 MaxInflateRatio = 1032;

// Stored names use backslashes, so slashes are turned into backslashes before any split or
// comparison.
QString normalized(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return n;
}

// When there is no backslash, lastIndexOf gives -1, so the whole name is returned. For example,
// "maps\a.txt" gives "a.txt".
QString filePart(const QString& n)
{
    return n.mid(n.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString folderPart(const QString& n)
{
    // Keeps the trailing backslash; for example, "maps\a.txt" gives "maps\". With no backslash,
    // the result is empty.
    return n.left(n.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Drops everything up to and including the first colon; for example, "C:\maps\" gives "\maps\".
QString withoutDrive(const QString& folder)
{
    const qsizetype colon = folder.indexOf(QLatin1Char(':'));
    return colon < 0 ? folder : folder.mid(colon + 1);
}

// Only a whole ".." component counts, so "a/../b" is caught but "..x" is not.
bool hasParentPart(const QString& n)
{
    const QStringList parts = normalized(n).split(QLatin1Char('\\'));
    return parts.contains(QStringLiteral(".."));
}

bool hasControl(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// The name must be encodable in the code page and at most 255 bytes long, so that encodeRecord
// never has to cut it.
bool fitsField(const QString& s)
{
    const auto& page = codepage::current();
    return page.fits(s) && page.byteLength(s) <= NameCapacity;
}

// A zero total reports 100, so an empty member shows as complete. For example, done 1 of total 3
// gives 33.
int percentOf(qint64 done, qint64 total)
{
    return total <= 0 ? 100 : int(std::lround(double(done) * 100.0 / double(total)));
}

// Owns a zlib inflate stream. When init fails, ok stays false, callers treat that as an error, and
// inflateEnd is skipped.
struct Inflater {
    z_stream z {};
    bool ok = false;
    Inflater() { ok = inflateInit(&z) == Z_OK; }
    ~Inflater()
    {
        if (ok)
            inflateEnd(&z);
    }
};

struct Deflater {
    z_stream z {};
    bool ok = false;
    explicit Deflater(int level) { ok = deflateInit(&z, level) == Z_OK; }
    ~Deflater()
    {
        if (ok)
            deflateEnd(&z);
    }
};

// The zlib stream of data at level, or null when zlib fails.
std::optional<QByteArray> deflated(const QByteArray& data, int level, const std::function<void(qint64)>& done)
{
    // The output buffer is sized by deflateBound for the whole input, so the complete stream fits
    // in one buffer.
    Deflater d(level);
    if (!d.ok)
        return std::nullopt;
    QByteArray out(qsizetype(deflateBound(&d.z, uLong(data.size()))), Qt::Uninitialized);
    d.z.next_out = reinterpret_cast<Bytef*>(out.data());
    d.z.avail_out = uInt(out.size());
    qint64 at = 0;
    // Input is fed in 1 MiB slices so that progress can be reported between them.
    constexpr qint64 Slice = 1 << 20;
    for (;;) {
        const qint64 n = std::min(Slice, data.size() - at);
        d.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + at));
        d.z.avail_in = uInt(n);
        at += n;
        // Empty data still makes one Z_FINISH call, which produces a valid empty stream.
        const bool last = at >= data.size();
        const int rc = deflate(&d.z, last ? Z_FINISH : Z_NO_FLUSH);
        if (last) {
            if (rc != Z_STREAM_END)
                return std::nullopt;
            break;
        }
        // With deflateBound's room for output, each non-final slice must be consumed completely.
        // Any leftover input is treated as failure.
        if (rc != Z_OK || d.z.avail_in != 0)
            return std::nullopt;
        // Reports how many input bytes have been consumed so far.
        if (done)
            done(at);
    }
    // Cuts the buffer to the number of bytes the stream actually used.
    out.truncate(qsizetype(d.z.total_out));
    return out;
}

} // namespace

// The new archive being written beside the old one.
struct TZLBArchive::Writer {
    QSaveFile file;
    // The running CRC of every byte written; it becomes the trailer's crc.
    std::uint32_t crc = 0;
    // The offset of the next byte to be written; it is used as each new member's offset and as the
    // directory offset.
    qint64 pos = 0;
    // The records in output order, which rewrite encodes into the directory.
    QList<MemberRecord> members;

    explicit Writer(const QString& name) : file(name) { }

    bool write(QByteArrayView bytes)
    {
        // Refuses any write that would end past the 32-bit offset range.
        if (pos + bytes.size() > MaxOffset)
            return false;
        if (file.write(bytes.data(), bytes.size()) != bytes.size())
            return false;
        crc = crc32Update(crc, bytes);
        pos += bytes.size();
        return true;
    }
};

QString TZLBArchive::tr(const char* text) const
{
    const QString s = QString::fromLatin1(text);
    return translator ? translator(s) : s;
}

void TZLBArchive::fail(const char* text) const
{
    throw ArchiveError(tr(text));
}

// Replaces both %s and %d with the same text, so callers pass numbers already formatted as
// strings.
void TZLBArchive::fail(const char* text, const QString& arg) const
{
    QString s = tr(text);
    s.replace(QLatin1String("%s"), arg);
    s.replace(QLatin1String("%d"), arg);
    throw ArchiveError(s);
}

void TZLBArchive::progress(const QString& message, int percent) const
{
    if (onProgress)
        onProgress(message, percent);
}

void TZLBArchive::finished() const
{
    // Tells onProgress that an operation has ended by reporting the archive name at 0 percent.
    progress(m_fileName, 0);
}

void TZLBArchive::requireOpen(bool allowNew) const
{
    // allowNew lets adds work on an archive that was created but not yet written. Reads, updates
    // and deletes need the file on disk.
    if (m_fileName.isEmpty() || (m_new && !allowNew))
        fail("No archive is currently open");
}

QString TZLBArchive::keyOf(const QString& name) const
{
    // With savePaths, "C:/maps/a.txt" becomes "\maps\a.txt": slashes are normalized and the drive
    // is dropped. Without savePaths, it becomes "a.txt".
    const QString n = normalized(name);
    return (savePaths ? withoutDrive(folderPart(n)) : QString()) + filePart(n);
}

void TZLBArchive::checkMemberName(const MemberRecord& r) const
{
    const QString& f = r.fileName;
    // A file name may not be empty, "." or "..", may not hold a separator, colon or control
    // character, and must fit its field.
    const bool badName = f.isEmpty() || f == QLatin1String(".") || f == QLatin1String("..")
        || f.contains(QLatin1Char('\\')) || f.contains(QLatin1Char('/')) || f.contains(QLatin1Char(':'))
        || hasControl(f) || !fitsField(f);
    // A folder may not hold a ".." part, a colon, a slash or a control character, and must fit its
    // field.
    const bool badFolder = hasParentPart(r.folder) || r.folder.contains(QLatin1Char(':'))
        || r.folder.contains(QLatin1Char('/')) || hasControl(r.folder) || !fitsField(r.folder);
    if (badName || badFolder)
        fail("Invalid member name (%s)", r.fullName());
}

// ---------------------------------------------------------------- open, close

bool TZLBArchive::openArchive(const QString& fileName)
{
    // Closing first means a failed open leaves no archive open.
    closeArchive();
    // An empty name returns false instead of throwing.
    if (fileName.isEmpty())
        return false;
    if (!QFileInfo::exists(fileName) || QFileInfo(fileName).isDir())
        fail("Archive file not found");
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail("Unable to open file (%s)", fileName);
    const qint64 size = f.size();
    if (size < TrailerSize)
        fail("The archive file appears to be corrupted");

    const qint64 body = size - TrailerSize;
    std::uint32_t crc = 0;
    // When mapFiles is set and the body is not empty, the body is mapped. If mapping fails, or is
    // not used, it is read in blocks. With an empty body, the CRC stays 0.
    if (uchar* mapped = body > 0 && mapFiles ? f.map(0, body) : nullptr) {
        crc = crc32Update(0, QByteArrayView(reinterpret_cast<const char*>(mapped), body));
        f.unmap(mapped);
    } else {
        QByteArray block(BlockSize, Qt::Uninitialized);
        for (qint64 at = 0; at < body;) {
            const qint64 n = f.read(block.data(), std::min(BlockSize, body - at));
            if (n <= 0)
                fail("Unable to read archive file list");
            crc = crc32Update(crc, QByteArrayView(block.constData(), n));
            at += n;
        }
    }
    if (!f.seek(body))
        fail("Unable to read archive file list");
    const QByteArray tail = f.read(TrailerSize);
    const auto trailer = decodeTrailer(tail);
    // The CRC covers every byte before the trailer, member data and directory alike, so damage
    // anywhere is caught here.
    if (!trailer || trailer->crc != crc)
        fail("The archive file appears to be corrupted");

    m_trailer = *trailer;
    // readDirectory runs after m_trailer is set. Closing on any exception resets that state before
    // the exception goes on to the caller.
    try {
        readDirectory(f, size);
    } catch (...) {
        closeArchive();
        throw;
    }
    // The name is set only after the directory has loaded, so requireOpen passes only for a fully
    // read archive.
    m_fileName = fileName;
    if (onArchiveOpened)
        onArchiveOpened();
    finished();
    return true;
}

void TZLBArchive::readDirectory(QIODevice& f, qint64 fileSize)
{
    const qint64 end = fileSize - TrailerSize;
    const qint64 dirOffset = m_trailer.dirOffset;
    // For example, a count of 3 gives 1596 expected bytes. A raw directory must fill exactly those
    // bytes up to the trailer. A compressed one must fill exactly dirSize bytes, and 1596 must not
    // exceed 1032 times that size.
    const qint64 expected = qint64(m_trailer.count) * RecordSize;
    const qint64 written = end - dirOffset;
    const bool shapeOk = dirOffset <= end
        && (m_trailer.dirCompressed ? written == qint64(m_trailer.dirSize) && expected <= written * MaxInflateRatio
                                    : written == expected);
    if (!shapeOk || !f.seek(dirOffset))
        fail("Unable to read archive file list");

    QByteArray records;
    if (!m_trailer.dirCompressed) {
        records = f.read(expected);
        if (records.size() != expected)
            fail("Unable to read archive file list");
    } else {
        // The output is limited to the expected size. A stream that would inflate to more bytes
        // ends in an error from inflate, which fails the read.
        records.resize(qsizetype(expected));
        Inflater inf;
        if (!inf.ok)
            fail("Unable to read archive file list");
        inf.z.next_out = reinterpret_cast<Bytef*>(records.data());
        inf.z.avail_out = uInt(expected);
        QByteArray in(4096, Qt::Uninitialized);
        qint64 left = written;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (inf.z.avail_in == 0) {
                // The input ran out before the stream ended.
                if (left == 0)
                    fail("Unable to read archive file list");
                const qint64 n = f.read(in.data(), std::min<qint64>(in.size(), left));
                if (n <= 0)
                    fail("Unable to read archive file list");
                left -= n;
                inf.z.next_in = reinterpret_cast<Bytef*>(in.data());
                inf.z.avail_in = uInt(n);
            }
            rc = inflate(&inf.z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                fail("Unable to read archive file list");
            progress(tr("Extracting archive registry"), percentOf(written - left, written));
        }
        // After the stream ends, exactly the expected bytes must have been produced and every
        // directory byte consumed.
        if (qint64(inf.z.total_out) != expected || inf.z.avail_in != 0 || left != 0)
            fail("Unable to read archive file list");
    }

    QList<MemberRecord> members;
    members.reserve(m_trailer.count);
    for (qint64 i = 0; i < m_trailer.count; ++i) {
        const auto r = decodeRecord(QByteArrayView(records.constData() + i * RecordSize, RecordSize));
        // Each member's data must end at or before the directory offset.
        if (!r || qint64(r->offset) + qint64(r->storedSize) > dirOffset)
            fail("Unable to read archive file list");
        members.append(*r);
    }
    // m_members is replaced only after every record has decoded.
    m_members = std::move(members);
}

void TZLBArchive::closeArchive()
{
    m_members.clear();
    m_fileName.clear();
    m_new = false;
    m_trailer = Trailer {};
}

// Writes nothing; m_new marks the name as an archive with no file until the first rewrite.
void TZLBArchive::createArchive(const QString& fileName)
{
    closeArchive();
    if (fileName.isEmpty() || QFileInfo::exists(fileName))
        fail("File already exists");
    m_fileName = fileName;
    m_new = true;
    if (onArchiveOpened)
        onArchiveOpened();
}

// ---------------------------------------------------------------- members

MemberRecord TZLBArchive::fileEntry(int index) const
{
    requireOpen(true);
    if (index < 0 || index >= m_members.size())
        fail("Index out of bounds");
    return m_members[index];
}

int TZLBArchive::findFile(const QString& name) const
{
    // Returns the first member whose folder plus file name equals the key, ignoring case, or -1
    // when none does.
    const QString key = keyOf(name);
    for (int i = 0; i < m_members.size(); ++i)
        if (m_members[i].fullName().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- writing

void TZLBArchive::rewrite(const std::function<void(Writer&)>& body)
{
    // QSaveFile writes to a temporary file and replaces m_fileName only on commit. An exception
    // from body or later leaves the old archive as it was.
    Writer w(m_fileName);
    if (!w.file.open(QIODevice::WriteOnly))
        fail("Unable to open file (%s)", m_fileName);
    body(w);

    Trailer t;
    t.count = std::uint32_t(w.members.size());
    // The directory starts right after the last member's data.
    t.dirOffset = std::uint32_t(w.pos);
    QByteArray records;
    records.reserve(w.members.size() * RecordSize);
    for (const MemberRecord& r : w.members)
        records += encodeRecord(r);
    progress(tr("Writing archive registry"), 0);
    // The directory is compressed at the archive's level. It is written as raw records when
    // deflate fails.
    if (auto packed = deflated(records, zlibLevel(compressionLevel), {}); packed && !packed->isEmpty()) {
        t.dirCompressed = true;
        t.dirSize = std::uint32_t(packed->size());
        if (!w.write(*packed))
            fail("Unable to write file (%s)", m_fileName);
    } else {
        t.dirCompressed = false;
        if (!w.write(records))
            fail("Unable to write file (%s)", m_fileName);
    }
    progress(tr("Writing archive registry"), 100);
    // Taken before the trailer is written, so the trailer is not part of its own CRC.
    t.crc = w.crc;
    if (!w.write(encodeTrailer(t)) || !w.file.commit())
        fail("Unable to write file (%s)", m_fileName);
    // The name is copied because openArchive first calls closeArchive, which clears m_fileName.
    // Passing m_fileName itself would pass an empty name. Reopening reloads the records with their
    // new offsets and clears m_new.
    const QString name = m_fileName;
    openArchive(name);
}

void TZLBArchive::copyMember(Writer& w, QIODevice& from, int index) const
{
    const MemberRecord& r = m_members[index];
    // The stored bytes are copied unchanged, without inflating; only the offset changes to the new
    // position.
    MemberRecord copy = r;
    copy.offset = std::uint32_t(w.pos);
    if (!from.seek(r.offset))
        fail("File (%d) is corrupt", QString::number(index));
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (qint64 left = r.storedSize; left > 0;) {
        const qint64 n = from.read(block.data(), std::min(BlockSize, left));
        if (n <= 0)
            fail("File (%d) is corrupt", QString::number(index));
        if (!w.write(QByteArrayView(block.constData(), n)))
            fail("Unable to write file (%s)", m_fileName);
        left -= n;
    }
    w.members.append(copy);
}

void TZLBArchive::writeSource(Writer& w, const QString& sourceName, const QString& key) const
{
    const QString n = normalized(sourceName);
    MemberRecord r;
    r.fileName = filePart(n);
    // The folder is the key minus its file part; for example, key "\maps\a.txt" with file "a.txt"
    // gives "\maps\".
    r.folder = key.left(key.size() - r.fileName.size());
    checkMemberName(r);

    QFile src(sourceName);
    if (!src.open(QIODevice::ReadOnly))
        fail("Unable to open file (%s)", sourceName);
    // A source larger than the 32-bit range is refused before it is read.
    if (src.size() > MaxOffset)
        fail("Unable to write file (%s)", m_fileName);
    const QByteArray data = src.readAll();
    // A short read or a device error fails the add instead of storing partial data.
    if (data.size() != src.size() || src.error() != QFileDevice::NoError)
        fail("Unable to open file (%s)", sourceName);

    const QString message = tr("Updating %s").replace(QLatin1String("%s"), sourceName);
    progress(message, 0);
    r.size = std::uint32_t(data.size());
    r.crc = crc32Update(0, data);
    r.offset = std::uint32_t(w.pos);
    const auto packed = deflated(
        data, zlibLevel(compressionLevel), [&](qint64 done) { progress(message, percentOf(done, data.size())); });
    bool ok;
    // The compressed form is kept only when it is strictly smaller. Otherwise the data is stored
    // with storedSize equal to size and level 0, as decodeRecord requires.
    if (packed && packed->size() < data.size()) {
        r.stored = false;
        r.level = std::uint8_t(compressionLevel);
        r.storedSize = std::uint32_t(packed->size());
        ok = w.write(*packed);
    } else {
        r.stored = true;
        r.level = 0;
        r.storedSize = r.size;
        ok = w.write(data);
    }
    if (!ok)
        fail("Unable to write file (%s)", m_fileName);
    progress(message, 100);
    w.members.append(r);
}

void TZLBArchive::addFile(const QString& sourceName)
{
    addOrReplace({ sourceName }, false);
}

void TZLBArchive::replaceFile(const QString& sourceName)
{
    addOrReplace({ sourceName }, true);
}

void TZLBArchive::replaceFiles(const QStringList& sourceNames)
{
    addOrReplace(sourceNames, true);
}

void TZLBArchive::addOrReplace(const QStringList& sourceNames, bool replace)
{
    requireOpen(true);
    // dropped marks the existing members being replaced. The others are copied first, in their old
    // order, and the sources are appended after them in list order.
    QList<bool> dropped(m_members.size(), false);
    QStringList keys;
    for (const QString& name : sourceNames) {
        if (hasParentPart(name))
            fail("Invalid member name (%s)", name);
        const QString key = keyOf(name);
        const int existing = findFile(name);
        // Every name is checked before anything is written. A name already in the archive without
        // replace, or the same key twice in the list, raises "File already exists".
        if ((existing >= 0 && !replace) || keys.contains(key, Qt::CaseInsensitive))
            fail("File already exists");
        if (existing >= 0)
            dropped[existing] = true;
        keys.append(key);
    }
    rewrite([&](Writer& w) {
        // A created archive has no file yet, so there is nothing to copy.
        if (!m_new) {
            QFile old(m_fileName);
            if (!old.open(QIODevice::ReadOnly))
                fail("Unable to open file (%s)", m_fileName);
            for (int i = 0; i < m_members.size(); ++i)
                if (!dropped[i])
                    copyMember(w, old, i);
        }
        for (qsizetype i = 0; i < sourceNames.size(); ++i)
            writeSource(w, sourceNames[i], keys[i]);
    });
    finished();
}

void TZLBArchive::updateFiles(QStringList names)
{
    // The archive must already exist on disk. Only members whose key matches a named file are
    // rewritten from their source, in place; names that match no member are ignored.
    requireOpen(false);
    QStringList files;
    for (const QString& name : std::as_const(names)) {
        if (hasParentPart(name))
            fail("Invalid member name (%s)", name);
        if (!QFileInfo(name).isDir()) {
            files.append(name);
            continue;
        }
        // Folders are expanded into their files, hidden ones included, only when recursePaths is
        // set. Otherwise they are skipped.
        if (!recursePaths)
            continue;
        QDirIterator it(name, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    rewrite([&](Writer& w) {
        QFile old(m_fileName);
        if (!old.open(QIODevice::ReadOnly))
            fail("Unable to open file (%s)", m_fileName);
        for (int i = 0; i < m_members.size(); ++i) {
            const QString full = m_members[i].fullName();
            const auto match = std::find_if(files.begin(), files.end(),
                [&](const QString& f) { return keyOf(f).compare(full, Qt::CaseInsensitive) == 0; });
            if (match == files.end()) {
                copyMember(w, old, i);
            } else {
                writeSource(w, *match, keyOf(*match));
                // Each source is used once. A later member with the same key is copied unchanged.
                files.erase(match);
            }
        }
    });
    finished();
}

void TZLBArchive::deleteFiles(const QStringList& names)
{
    requireOpen(false);
    QStringList keys;
    for (const QString& n : names)
        keys.append(keyOf(n));
    const auto doomed = [&](const MemberRecord& r) { return keys.contains(r.fullName(), Qt::CaseInsensitive); };
    // When no member matches, the archive is left untouched and no rewrite happens.
    if (std::none_of(m_members.begin(), m_members.end(), doomed)) {
        finished();
        return;
    }
    rewrite([&](Writer& w) {
        QFile old(m_fileName);
        if (!old.open(QIODevice::ReadOnly))
            fail("Unable to open file (%s)", m_fileName);
        for (int i = 0; i < m_members.size(); ++i)
            if (!doomed(m_members[i]))
                copyMember(w, old, i);
    });
    finished();
}

// ---------------------------------------------------------------- reading

namespace {

// Copies a member's data through sink: from the file mapped into memory
// when it can be, else read in blocks.
struct MemberReader {
    // A reference, so the record must outlive the reader.
    const MemberRecord& r;
    QFile& in;
    std::function<bool(const char*, qint64)> sink;
    std::function<void(qint64)> done;
    bool mapFile = true;
    // When false, emit skips the CRC and crc stays 0.
    bool wantCrc = true;
    std::uint32_t crc = 0;

    // SinkFailed keeps a failed write to the destination apart from damaged archive data.
    enum Result { Fine, Corrupt, SinkFailed };

    Result run()
    {
        // A member with no stored bytes, or a reader with mapping turned off, goes straight to
        // block reads.
        if (r.storedSize == 0 || !mapFile)
            return fromBlocks();
        uchar* mapped = in.map(r.offset, r.storedSize);
        // When mapping fails, the reader falls back to block reads.
        if (!mapped)
            return fromBlocks();
        const Result res = fromMemory(reinterpret_cast<const char*>(mapped));
        in.unmap(mapped);
        return res;
    }

    Result fromMemory(const char* data)
    {
        if (r.stored) {
            for (qint64 at = 0; at < qint64(r.size);) {
                // Stored data is emitted in 1 MiB pieces, so progress is reported between them.
                const qint64 n = std::min(BlockSize * 16, qint64(r.size) - at);
                if (!emit(data + at, n))
                    return SinkFailed;
                at += n;
                done(at);
            }
            return Fine;
        }
        Inflater inf;
        if (!inf.ok)
            return Corrupt;
        inf.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        inf.z.avail_in = r.storedSize;
        // left is 0 because the whole mapped stream is already the inflater's input.
        return inflateAll(inf, 0);
    }

    Result fromBlocks()
    {
        QByteArray inBlock(BlockSize, Qt::Uninitialized);
        if (!in.seek(r.offset))
            return Corrupt;
        if (r.stored) {
            for (qint64 left = r.size; left > 0;) {
                const qint64 n = in.read(inBlock.data(), std::min(BlockSize, left));
                if (n <= 0)
                    return Corrupt;
                if (!emit(inBlock.constData(), n))
                    return SinkFailed;
                left -= n;
                done(r.size - left);
            }
            return Fine;
        }
        Inflater inf;
        if (!inf.ok)
            return Corrupt;
        // Set only on this path. In the mapped path it stays null, so running out of input there
        // counts as corruption.
        m_block = &inBlock;
        return inflateAll(inf, r.storedSize);
    }

    // Inflates the member; left = bytes still to read from the file (0 when
    // the whole stream is already in the inflater's input).
    Result inflateAll(Inflater& inf, qint64 left)
    {
        QByteArray outBlock(BlockSize * 4, Qt::Uninitialized);
        qint64 produced = 0;
        for (;;) {
            if (inf.z.avail_in == 0) {
                if (left == 0 || !m_block)
                    return Corrupt;
                const qint64 n = in.read(m_block->data(), std::min<qint64>(m_block->size(), left));
                if (n <= 0)
                    return Corrupt;
                left -= n;
                inf.z.next_in = reinterpret_cast<Bytef*>(m_block->data());
                inf.z.avail_in = uInt(n);
            }
            inf.z.next_out = reinterpret_cast<Bytef*>(outBlock.data());
            inf.z.avail_out = uInt(outBlock.size());
            const int rc = inflate(&inf.z, Z_NO_FLUSH);
            // Z_BUF_ERROR means no progress was possible on this call. The check further down
            // treats it as corruption when input remains and nothing was produced.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return Corrupt;
            const qint64 n = outBlock.size() - inf.z.avail_out;
            produced += n;
            // Checked before emitting, so the sink never receives more than the recorded size.
            if (produced > qint64(r.size))
                return Corrupt;
            if (n > 0 && !emit(outBlock.constData(), n))
                return SinkFailed;
            done(produced);
            if (rc == Z_STREAM_END)
                break;
            if (rc == Z_BUF_ERROR && n == 0 && inf.z.avail_in != 0)
                return Corrupt;
        }
        // The member is fine only when it produced exactly the recorded size and every stored byte
        // was consumed.
        return produced == qint64(r.size) && left == 0 && inf.z.avail_in == 0 ? Fine : Corrupt;
    }

    QByteArray* m_block = nullptr;

    bool emit(const char* data, qint64 n)
    {
        // The CRC covers exactly the bytes passed to the sink.
        if (wantCrc)
            crc = crc32Update(crc, QByteArrayView(data, n));
        return sink(data, n);
    }
};

} // namespace

bool TZLBArchive::extractToStream(int index, QIODevice& out)
{
    requireOpen(false);
    if (index < 0 || index >= m_members.size())
        fail("Index out of bounds");
    // A copy of the record, so the reader never holds a reference into m_members.
    const MemberRecord r = m_members[index];
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail("Unable to open file (%s)", m_fileName);
    const QString message = tr("Extracting %s").replace(QLatin1String("%s"), r.fileName);
    // The fields are filled in order: record, file, sink, progress, mapFile and wantCrc. The CRC
    // is therefore computed only when checkCRC is set.
    MemberReader reader { r, f, [&](const char* d, qint64 n) { return out.write(d, n) == n; },
        [&](qint64 done) { progress(message, percentOf(done, r.size)); }, mapFiles, checkCRC };
    const auto rc = reader.run();
    // A failed write to out is reported against the member's name, separately from corruption.
    if (rc == MemberReader::SinkFailed)
        fail("Unable to write file (%s)", r.fileName);
    if (rc != MemberReader::Fine)
        fail("File (%d) is corrupt", QString::number(index));
    if (checkCRC && reader.crc != r.crc)
        fail("File (%d) failed CRC check", QString::number(index));
    finished();
    return true;
}

void TZLBArchive::verifyMembers()
{
    requireOpen(false);
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail("Unable to open file (%s)", m_fileName);
    for (int i = 0; i < m_members.size(); ++i) {
        const MemberRecord& r = m_members[i];
        checkMemberName(r);
        const QString message = tr("Extracting %s").replace(QLatin1String("%s"), r.fileName);
        // The data is discarded, and wantCrc keeps its default of true, so every member's CRC is
        // checked. Names are checked too.
        MemberReader reader { r, f, [](const char*, qint64) { return true; },
            [&](qint64 done) { progress(message, percentOf(done, r.size)); }, mapFiles };
        if (reader.run() != MemberReader::Fine)
            fail("File (%d) is corrupt", QString::number(i));
        if (reader.crc != r.crc)
            fail("File (%d) failed CRC check", QString::number(i));
    }
    finished();
}

void TZLBArchive::extractFile(const QString& destFolder, const QString& memberName)
{
    requireOpen(false);
    const QString wanted = normalized(memberName);
    int index = -1;
    // Takes the first member whose normalized full name equals the wanted name, ignoring case.
    for (int i = 0; i < m_members.size() && index < 0; ++i)
        if (normalized(m_members[i].fullName()).compare(wanted, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        fail("File not found in archive");
    const MemberRecord r = m_members[index];
    // The name is checked before its folder and file are used to build a path on disk.
    checkMemberName(r);

    QString folder = destFolder;
    if (extractWithPath) {
        QString sub = r.folder;
        sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // For example, destFolder "/prog" with folder "\maps\" gives "/prog//maps/", which
        // cleanPath turns into "/prog/maps".
        folder += QLatin1Char('/') + sub;
    }
    folder = QDir::cleanPath(folder); // doubled and trailing separators go
    if (!QDir().mkpath(folder))
        fail("Unable to create destination path");
    const QString target = folder + QLatin1Char('/') + r.fileName;
    // When onReplaceFile returns false, the existing file is kept and nothing is extracted. With
    // no callback set, the file is overwritten.
    if (QFileInfo::exists(target) && onReplaceFile && !onReplaceFile(target))
        return;

    // If extractToStream throws, out is destroyed without commit, so the existing target stays as
    // it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        fail("Unable to open file (%s)", target);
    extractToStream(index, out);
    if (!out.commit())
        fail("Unable to write file (%s)", target);
    if (onFileExtracted)
        onFileExtracted(target);
}

} // namespace gv::archive
