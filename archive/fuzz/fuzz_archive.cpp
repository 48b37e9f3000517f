// Opens any bytes as an archive and reads every member. The first byte
// chooses whether the trailer's CRC is made to match, so that the directory
// and member readers are reached, not only the CRC check.
#include "archive/TZLBArchive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

using namespace gv::archive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_archive_%1.zlb").arg(::getpid()));
    static const struct Cleanup {
        ~Cleanup() { QFile::remove(path); }
    } cleanup;
    const bool fix = data[0] & 1;
    const bool mapped = data[0] & 2;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (fix && bytes.size() >= TrailerSize) {
        const std::uint32_t crc = crc32Update(0, QByteArrayView(bytes.constData(), bytes.size() - TrailerSize));
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - TrailerSize + i] = char((crc >> (8 * i)) & 0xFF);
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    TZLBArchive zlb;
    zlb.checkCRC = true;
    zlb.mapFiles = mapped;
    try {
        zlb.openArchive(path);
        for (int i = 0; i < zlb.fileCount() && i < 64; ++i) {
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            try {
                if (zlb.fileEntry(i).size <= (1u << 24))
                    zlb.extractToStream(i, sink);
            } catch (const ArchiveError&) {
            }
            zlb.findFile(zlb.fileEntry(i).fullName());
        }
    } catch (const ArchiveError&) {
    }
    return 0;
}
