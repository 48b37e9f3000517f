/*
 * Converts between Windows-1252 bytes and UTF-16 through one 256-entry table, built at compile
 * time from the 32 code points of bytes 0x80..0x9F. Decoding is a direct table lookup per byte.
 * Encoding passes ASCII through and sends other units to fromUnicodeHigh, which reverses the
 * table. decode and encode work on whole strings, and encode is built on encodeInto.
 */
#include "common/Win1252.h"

#include <array>
#include <utility>

namespace gv::win1252 {

namespace {

// 0x80..0x9F; every other byte maps to the code point of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Fills the identity mapping first, then overwrites the 32 high slots: byte 0x80 becomes U+20AC,
// while byte 0x81 keeps U+0081 because kHigh holds that value for it.
constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        t[0x80 + i] = kHigh[i];
    return t;
}

constexpr std::array<char16_t, 256> kToUnicode = makeTable();

// Handles code points from 0x80 up. Latin-1 code points 0xA0..0xFF map to the byte of the same
// value. Anything else is found by a linear search of the 32 kHigh entries, so U+2013 is found at
// index 0x16 and becomes byte 0x96.
char fromUnicodeHigh(char32_t ch)
{
    if (ch >= 0xA0 && ch <= 0xFF)
        return static_cast<char>(ch);
    // This test must come before the search. kHigh holds 0x0081, 0x008D, 0x008F, 0x0090 and 0x009D
    // as identity entries, so without it the search would match them and write those bytes.
    if (ch >= 0x80 && ch <= 0x9F)  // C1 controls: not part of the code page
        return '?';
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

char16_t toUnicode(unsigned char byte)
{
    return kToUnicode[byte];
}

char fromUnicode(char32_t ch)
{
    return ch < 0x80 ? static_cast<char>(ch) : fromUnicodeHigh(ch);
}

QString decode(QByteArrayView bytes)
{
    // One UTF-16 unit per byte is enough because every table entry is in the Basic Multilingual
    // Plane, so no surrogate pairs are produced.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = kToUnicode[static_cast<unsigned char>(bytes[i])];
    return out;
}

qsizetype encodeInto(QStringView text, char* dest, qsizetype maxChars)
{
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    qsizetype out = 0;
    // maxChars bounds the bytes written, not the units read. A valid surrogate pair reads two
    // units and writes one '?'. A lone surrogate falls through to fromUnicodeHigh, which also
    // yields '?'.
    for (qsizetype i = 0; i < n && out < maxChars; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            dest[out++] = static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            dest[out++] = '?';  // one supplementary character, one '?'
            ++i;
        } else {
            dest[out++] = fromUnicodeHigh(c);
        }
    }
    return out;
}

QByteArray encode(QStringView text)
{
    // Each UTF-16 unit gives at most one byte, so text.size() bytes always suffice. Truncating to
    // the count encodeInto returns drops the spare bytes left by surrogate pairs.
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(encodeInto(text, out.data(), out.size()));
    return out;
}

}  // namespace gv::win1252
