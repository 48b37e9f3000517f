#pragma once

// Internal to the dBASE reader-writer: header layout and field value codec.

#include "common/CodePage.h"
#include "common/Dbf.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace gv::dbf::detail {

inline constexpr int kHeaderSize = 32;
inline constexpr int kDescriptorSize = 32;
inline constexpr char kTerminator = 0x0D;
inline constexpr char kEofMarker = 0x1A;
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';
inline constexpr int kMaxFields = 255;

struct Layout {
    std::vector<Field> fields;
    std::vector<int> offsets;  // of each field in the record, after the deletion flag
    int headerLength = 0;
    int recordLength = 0;
    std::uint32_t recordCount = 0;
    std::uint8_t version = kVersion;
    std::uint8_t languageDriver = kLanguageDriver1252;
    // Text of C and M fields: the one the language-driver byte names, else
    // (no or an unknown byte) the installation's.
    const codepage::CodePage* codePage = &codepage::windows1252();
    QDate lastUpdate;
    bool hasMemo = false;
};

// Validates and normalises fields for a new table (names upper-case, fixed
// widths for D/L/M; text in the installation's code page); throws DbfError.
Layout makeLayout(const std::vector<Field>& fields);

// The header as we write it: 32 bytes, descriptors, terminator.
QByteArray headerBytes(const Layout& layout, QDate date);

// The 7 bytes at offset 1 of the header: update date and record count.
QByteArray dateAndCount(QDate date, std::uint32_t count);

// The first 32 bytes are enough to learn the header length.
int headerLengthOf(QByteArrayView first32);

// Parses a complete header (headerLength bytes) of a file of fileSize bytes.
// Throws DbfError naming what is wrong.
Layout parseHeader(QByteArrayView header, qint64 fileSize);

// Field value codec for C, N, D and L (memo references are the caller's).
// A C value is cut to whole characters of cp that fit the width in bytes.
void encodeValue(const Field& field, QStringView value, char* dest, const codepage::CodePage& cp);
QString decodeValue(const Field& field, QByteArrayView raw, const codepage::CodePage& cp);

// Little-endian helpers.
std::uint32_t readLe32(const char* p);
int readLe16(const char* p);

}  // namespace gv::dbf::detail
