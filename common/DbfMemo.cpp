/*
 * Stores a table's memo texts in a file of 512-byte blocks, and converts between a record's
 * 10-byte reference and the text. A MemoFile is opened over a file or over bytes in memory, and
 * read, write and reset then share m_dev. Each write appends a memo at m_nextBlock, advances it
 * and rewrites the header; reset cuts the file back to its header block. create makes a new file
 * holding only that header block, and companionPath picks the file's name next to the table.
 */
#include "common/DbfMemo.h"

#include "common/FileLookup.h"

#include "common/Dbf.h"
#include "common/DbfFormat.h"
#include "common/FileModes.h"
#include "common/Win1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace gv::dbf::detail {

// For Orders.dbf with suffix DBT, an existing ORDERS.dbt is reused. If none exists the result is
// Orders.dbt, while Orders.DBF would give Orders.DBT.
QString MemoFile::companionPath(const QString& dbfPath, const char* suffix)
{
    const QFileInfo fi(dbfPath);
    const QString base = fi.completeBaseName();
    const QDir dir = fi.dir();
    const QString want = base + QLatin1Char('.') + QLatin1String(suffix);
    if (const auto found = existingFileNoCase(dir.path(), want))
        return *found;
    const bool lower = !fi.suffix().isEmpty() && fi.suffix() == fi.suffix().toLower();
    return dir.filePath(base + QLatin1Char('.') + (lower ? QString::fromLatin1(suffix).toLower() : QLatin1String(suffix)));
}

// The header block has byte 0 set to 1 and the rest zero, so the next free block is 1 and the
// first memo starts at offset 512.
void MemoFile::create(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
        throw DbfError(QStringLiteral("cannot create memo file %1: %2").arg(path, f.errorString()));
    QByteArray block(kBlockSize, '\0');
    block[0] = 1;
    if (f.write(block) != block.size())
        throw DbfError(QStringLiteral("cannot write memo file %1: %2").arg(path, f.errorString()));
}

void MemoFile::openFile(const QString& path, bool writable)
{
    auto f = std::make_unique<QFile>(path);
    if (!f->exists())
        throw DbfError(QStringLiteral("memo file %1 is missing").arg(path));
    if (!f->open((writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered))
        throw DbfError(QStringLiteral("cannot open memo file %1: %2").arg(path, f->errorString()));
    m_dev = std::move(f);
    const QByteArray head = m_dev->read(4);
    if (head.size() < 4)
        throw DbfError(QStringLiteral("memo file %1 is truncated").arg(path));
    m_nextBlock = readLe32(head.constData());
    // Never hand out a block inside the file, whatever the header says.
    const auto blocks = static_cast<std::uint32_t>((m_dev->size() + kBlockSize - 1) / kBlockSize);
    // A 1300-byte file spans 3 blocks, so a header saying 2 is raised to 3; block 0 is never
    // handed out.
    m_nextBlock = std::max({m_nextBlock, blocks, 1u});
}

// Memos can then be read from memory; m_nextBlock is left unchanged, and write throws because the
// buffer is not writable.
void MemoFile::openBytes(const QByteArray& bytes)
{
    auto b = std::make_unique<QBuffer>();
    b->setData(bytes);
    b->open(QIODevice::ReadOnly);
    m_dev = std::move(b);
}

void MemoFile::close()
{
    m_dev.reset();
}

QString MemoFile::read(QByteArrayView reference, const codepage::CodePage& cp) const
{
    std::uint64_t block = 0;
    bool any = false;
    // The reference is decimal digits, with blanks and NULs ignored anywhere, e.g. "        12"
    // names block 12. No digits, or block 0, means no memo.
    for (char c : reference) {
        if (c == ' ' || c == '\0')
            continue;
        if (c < '0' || c > '9')
            throw DbfError(QStringLiteral("invalid memo reference \"%1\"").arg(win1252::decode(reference)));
        block = block * 10 + static_cast<std::uint64_t>(c - '0');
        any = true;
    }
    if (!any || block == 0)
        return {};
    if (!m_dev)
        throw DbfError(QStringLiteral("memo file is missing"));
    const qint64 size = m_dev->size();
    // The block must start inside the device; the first test also keeps the multiplication by 512
    // small for huge references.
    if (block >= static_cast<std::uint64_t>(size / kBlockSize + 1) || static_cast<qint64>(block) * kBlockSize >= size)
        throw DbfError(QStringLiteral("memo block %1 lies past the end of the memo file").arg(block));
    if (!m_dev->seek(static_cast<qint64>(block) * kBlockSize))
        throw DbfError(QStringLiteral("cannot seek in memo file"));
    QByteArray data;
    // Reads block by block until the first 0x1A or the end of the device, so a memo without a
    // marker runs to the end of the file.
    for (;;) {
        const QByteArray chunk = m_dev->read(kBlockSize);
        if (chunk.isEmpty())
            break;
        const qsizetype end = chunk.indexOf(kEofMarker);
        if (end >= 0) {
            data += chunk.first(end);
            break;
        }
        data += chunk;
    }
    return cp.decode(data);
}

QByteArray MemoFile::write(QStringView text, const codepage::CodePage& cp)
{
    // Empty text yields a blank reference without touching the file.
    QByteArray field(10, ' ');
    if (text.isEmpty())
        return field;
    if (!m_dev || !m_dev->isWritable())
        throw DbfError(QStringLiteral("memo file is not open for writing"));
    QByteArray data = cp.encode(text);
    data.replace(kEofMarker, '?');  // 0x1A ends a memo
    data.append(kEofMarker).append(kEofMarker);
    // For example, 1000 text bytes plus two markers make 1002 bytes, which are padded to 2 blocks
    // (1024).
    const qsizetype blocks = (data.size() + kBlockSize - 1) / kBlockSize;
    data.append(QByteArray(blocks * kBlockSize - data.size(), '\0'));
    const std::uint32_t block = m_nextBlock;
    if (!m_dev->seek(static_cast<qint64>(block) * kBlockSize) || m_dev->write(data) != data.size())
        throw DbfError(QStringLiteral("cannot write memo: %1").arg(m_dev->errorString()));
    m_nextBlock += static_cast<std::uint32_t>(blocks);
    // The header is rewritten after each memo so the file's next free block matches m_nextBlock.
    writeNextBlock();
    const QByteArray number = QByteArray::number(block);
    // The block number is right-aligned in ten blanks, the form read() parses.
    field.replace(10 - number.size(), number.size(), number);
    return field;
}

void MemoFile::reset()
{
    // Only a QFile can be emptied; old memo blocks are cut off and numbering restarts at 1.
    auto* f = qobject_cast<QFile*>(m_dev.get());
    if (!f)
        throw DbfError(QStringLiteral("memo file is not open for writing"));
    if (!f->resize(kBlockSize))
        throw DbfError(QStringLiteral("cannot empty memo file: %1").arg(f->errorString()));
    m_nextBlock = 1;
    writeNextBlock();
}

// Writes m_nextBlock little-endian into bytes 0..3.
void MemoFile::writeNextBlock()
{
    char le[4];
    for (int i = 0; i < 4; ++i)
        le[i] = static_cast<char>((m_nextBlock >> (8 * i)) & 0xFF);
    if (!m_dev->seek(0) || m_dev->write(le, 4) != 4)
        throw DbfError(QStringLiteral("cannot write memo header: %1").arg(m_dev->errorString()));
}

}  // namespace gv::dbf::detail
