#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace gv::proto {

inline constexpr std::uint8_t Stx = 0x02;
inline constexpr std::uint8_t Etx = 0x03;
inline constexpr std::uint8_t RequestMarker = 0x82;  // third byte of every request
inline constexpr char FrameTrailer = '3';            // after the ETX of a request

// Seeds of the poll, the clock command and most configuration commands.
inline constexpr std::uint8_t DefaultSendSeed = 0xAA;
inline constexpr std::uint8_t DefaultReplySeed = 0x55;

// The seed XOR every byte, with bit 7 set.
std::uint8_t checksum(std::uint8_t seed, QByteArrayView bytes);

// STX, header byte, 0x82, address byte, command, data, checksum, ETX, "3".
QByteArray buildRequest(std::uint8_t headerByte, int unit, QByteArrayView command, QByteArrayView data,
                        std::uint8_t sendSeed);

// A reply from its STX through its checksum byte is valid when the seed XOR
// all those bytes has its low seven bits zero.
bool replyChecksumValid(std::uint8_t replySeed, QByteArrayView frameThroughChecksum);

}  // namespace gv::proto
