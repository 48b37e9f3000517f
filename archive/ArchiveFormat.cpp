/*
 * Converts archive trailers and member records to and from their fixed little-endian byte blocks,
 * maps compression levels to zlib levels, and computes CRC-32 over views of any size. Encoders
 * zero-fill the whole block and then set the known fields. Decoders return null for any block
 * whose reserved or padding bytes are non-zero or whose flags contradict its sizes.
 */
#include "archive/ArchiveFormat.h"

#include "common/CodePage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace gv::archive {

namespace {

// Writes the least significant byte first; for example, 0x12345678 becomes the bytes 78 56 34 12.
void putU32(char* at, std::uint32_t v)
{
    at[0] = char(v & 0xFF);
    at[1] = char((v >> 8) & 0xFF);
    at[2] = char((v >> 16) & 0xFF);
    at[3] = char((v >> 24) & 0xFF);
}

std::uint32_t getU32(const char* at)
{
    // Reads through unsigned char so that bytes of 0x80 and above are not sign-extended before
    // they are shifted.
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

bool allZero(const char* from, qsizetype n)
{
    return std::all_of(from, from + n, [](char c) { return c == 0; });
}

// A length byte followed by up to 255 bytes, the rest of the 256 zero.
void putName(char* at, const QString& text)
{
    // The encoded name is capped at NameCapacity bytes so that its length fits in the single
    // length byte.
    const QByteArray bytes = codepage::current().encode(text, NameCapacity);
    at[0] = char(bytes.size());
    std::memcpy(at + 1, bytes.constData(), size_t(bytes.size()));
}

std::optional<QString> getName(const char* at)
{
    const int len = static_cast<unsigned char>(at[0]);
    // Every byte after the name up to the end of the 256-byte field must be zero. With len 255, no
    // bytes are checked.
    if (!allZero(at + 1 + len, NameCapacity - len))
        return std::nullopt;
    return codepage::current().decode(QByteArrayView(at + 1, len));
}

} // namespace

int zlibLevel(TFileCompressionLevel level)
{
    switch (level) {
    case TFileCompressionLevel::fcNone:
        return 0;
    case TFileCompressionLevel::fcFastest:
        return 1;
    case TFileCompressionLevel::fcMaximum:
        return 9;
    case TFileCompressionLevel::fcDefault:
        break;
    }
    // fcDefault, and any value outside the enum, gives zlib's default level.
    return Z_DEFAULT_COMPRESSION;
}

QByteArray encodeTrailer(const Trailer& t)
{
    QByteArray out(TrailerSize, '\0');
    char* p = out.data();
    putU32(p + 0, t.crc);
    putU32(p + 4, t.count);
    putU32(p + 8, t.version);
    // A raw directory always gets size 0, which is what decodeTrailer requires.
    putU32(p + 12, t.dirCompressed ? t.dirSize : 0);
    putU32(p + 16, t.dirOffset);
    p[20] = t.dirCompressed ? 1 : 0;
    return out;
}

std::optional<Trailer> decodeTrailer(QByteArrayView bytes)
{
    if (bytes.size() != TrailerSize)
        return std::nullopt;
    const char* p = bytes.data();
    Trailer t;
    t.crc = getU32(p + 0);
    t.count = getU32(p + 4);
    t.version = getU32(p + 8);
    t.dirSize = getU32(p + 12);
    t.dirOffset = getU32(p + 16);
    const auto flag = static_cast<unsigned char>(p[20]);
    // The 15 bytes from offset 21 to 35 are reserved and must be zero.
    if (t.version != TrailerVersion || flag > 1 || !allZero(p + 21, 15))
        return std::nullopt;
    t.dirCompressed = flag == 1;
    // Rejects a compressed directory with size 0 and a raw directory with a non-zero size.
    if (t.dirCompressed == (t.dirSize == 0))
        return std::nullopt;
    return t;
}

QByteArray encodeRecord(const MemberRecord& r)
{
    QByteArray out(RecordSize, '\0');
    char* p = out.data();
    putName(p, r.fileName);
    // An empty folder leaves the whole field zero, which decodes as an empty name.
    if (!r.folder.isEmpty())
        putName(p + 256, r.folder);
    putU32(p + 512, r.size);
    putU32(p + 516, r.storedSize);
    putU32(p + 520, r.offset);
    putU32(p + 524, r.crc);
    p[528] = r.stored ? 1 : 0;
    // Stored members always get level 0, because decodeRecord rejects a stored member with any
    // other level.
    p[529] = r.stored ? 0 : char(r.level);
    return out;
}

std::optional<MemberRecord> decodeRecord(QByteArrayView bytes)
{
    if (bytes.size() != RecordSize)
        return std::nullopt;
    const char* p = bytes.data();
    auto name = getName(p);
    auto folder = getName(p + 256);
    if (!name || !folder)
        return std::nullopt;
    MemberRecord r;
    r.fileName = *name;
    r.folder = *folder;
    r.size = getU32(p + 512);
    r.storedSize = getU32(p + 516);
    r.offset = getU32(p + 520);
    r.crc = getU32(p + 524);
    const auto flag = static_cast<unsigned char>(p[528]);
    r.level = static_cast<std::uint8_t>(p[529]);
    // The level must be at most 3 (fcMaximum), and the two padding bytes at 530 and 531 must be
    // zero.
    if (flag > 1 || r.level > std::uint8_t(TFileCompressionLevel::fcMaximum) || p[530] != 0 || p[531] != 0)
        return std::nullopt;
    r.stored = flag == 1;
    if (r.stored && (r.size != r.storedSize || r.level != 0))
        return std::nullopt;
    return r;
}

std::uint32_t crc32Update(std::uint32_t crc, QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    qsizetype left = bytes.size();
    uLong c = crc;
    while (left > 0) {
        // zlib's crc32 takes a uInt length, so large views are fed in 1 GiB slices that carry the
        // running value forward.
        const uInt n = uInt(std::min<qsizetype>(left, 1 << 30));
        c = ::crc32(c, data, n);
        data += n;
        left -= n;
    }
    return std::uint32_t(c);
}

} // namespace gv::archive
