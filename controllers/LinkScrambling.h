#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace gv::proto {

// The one-byte XOR masks shared with the controllers' network firmware:
// every byte on a TCP stream is XOR-ed with `tcp`, every frame inside a
// datagram with `datagram`. Values are documented in docs/links.md.
struct ScrambleMasks {
    static constexpr std::uint8_t DefaultTcp = 0x5A;
    static constexpr std::uint8_t DefaultDatagram = 0x3C;
    std::uint8_t tcp = DefaultTcp;
    std::uint8_t datagram = DefaultDatagram;
};

// XOR-ing twice restores the bytes.
inline QByteArray scramble(QByteArrayView bytes, std::uint8_t mask)
{
    QByteArray out(bytes.data(), bytes.size());
    for (char& c : out)
        c = char(static_cast<std::uint8_t>(c) ^ mask);
    return out;
}

}  // namespace gv::proto
