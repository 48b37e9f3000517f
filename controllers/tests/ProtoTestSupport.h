#pragma once

#include <QByteArray>

#include <cstdint>

namespace gv::proto::test {

// Bytes from "02 81 4d" hex text.
inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A reply frame as a controller sends it: STX, a byte, the address byte, the
// command echo, the data, the checksum (seed 0x55 unless told), ETX.
inline QByteArray replyFrame(int unit, const QByteArray& echo, const QByteArray& data, std::uint8_t seed = 0x55)
{
    QByteArray f;
    f.append('\x02');
    f.append('0');
    f.append(char(0x80 | (unit & 0x0F)));
    f.append(echo);
    f.append(data);
    std::uint8_t x = seed;
    for (char c : f)
        x ^= static_cast<std::uint8_t>(c);
    f.append(char((x & 0x7F) | 0x80));
    f.append('\x03');
    return f;
}

}  // namespace gv::proto::test
