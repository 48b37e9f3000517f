#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace gv::archive {

// The byte layout of a .zlb archive (docs/archive-format.md): member data,
// the directory of member records (a zlib stream or raw), a 36-byte trailer.
// All integers are 32-bit little-endian.
inline constexpr int TrailerSize = 36;
inline constexpr int RecordSize = 532;
inline constexpr int NameCapacity = 255; // bytes after the length byte
inline constexpr std::uint32_t TrailerVersion = 1;

enum class TFileCompressionLevel : std::uint8_t { fcNone = 0, fcFastest = 1, fcDefault = 2, fcMaximum = 3 };

// The zlib level of a compression level: 0, 1, Z_DEFAULT_COMPRESSION, 9.
int zlibLevel(TFileCompressionLevel level);

struct Trailer {
    std::uint32_t crc = 0; // CRC-32 of every byte before the trailer
    std::uint32_t count = 0; // member records
    std::uint32_t version = TrailerVersion;
    std::uint32_t dirSize = 0; // bytes of the directory stream; 0 for raw records
    std::uint32_t dirOffset = 0; // where the directory starts
    bool dirCompressed = true;
};

QByteArray encodeTrailer(const Trailer& t);
// Null when the bytes are not a trailer we write: wrong size or version, a
// flag other than 0 or 1, a non-zero reserved byte, a raw directory with a
// size, or a compressed one without.
std::optional<Trailer> decodeTrailer(QByteArrayView bytes);

struct MemberRecord {
    QString fileName; // file part only
    QString folder; // "\maps\" style, empty when paths are not saved
    std::uint32_t size = 0; // uncompressed
    std::uint32_t storedSize = 0;
    std::uint32_t offset = 0; // of the member's data in the file
    std::uint32_t crc = 0; // of the uncompressed data
    bool stored = false; // data kept unchanged instead of a zlib stream
    std::uint8_t level = 0; // TFileCompressionLevel ordinal, 0 when stored

    QString fullName() const { return folder + fileName; }
};

// Names are written in the installation's code page; a name longer than 255
// bytes is cut (callers refuse such names before they get here).
QByteArray encodeRecord(const MemberRecord& r);
// Null when the bytes break the layout: a length byte beyond the field, bytes
// after the name that are not zero, a flag or level out of range, a stored
// member whose sizes differ.
std::optional<MemberRecord> decodeRecord(QByteArrayView bytes);

// The standard CRC-32 (zlib, RFC 1952), continued from crc.
std::uint32_t crc32Update(std::uint32_t crc, QByteArrayView bytes);

} // namespace gv::archive
