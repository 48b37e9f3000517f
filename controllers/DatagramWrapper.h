#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace gv::proto {

inline constexpr char DatagramStart = 0x07;  // BEL
inline constexpr char DatagramEnd = 0x08;    // BS
inline constexpr int MaxDatagramBytes = 500;
inline constexpr int MaxDatagramCounter = 1000;
inline constexpr std::uint8_t DatagramRequestSeed = 0x55;
inline constexpr std::uint8_t DatagramReplySeed = 0xAA;

// The unit's datagram counter before its next request: incremented, and 0
// once it passes 1000.
inline int nextDatagramCounter(int counter)
{
    ++counter;
    return counter > MaxDatagramCounter || counter < 0 ? 0 : counter;
}

// BEL, "01" (reply expected) or "00", the counter as four digits, the
// scrambled request frame, a checksum over all of that (seed 0x55), BS.
QByteArray wrapRequest(int counter, QByteArrayView frame, bool expectReply, std::uint8_t mask);

// BEL, the request's four-digit counter, the scrambled reply frame from STX
// to ETX, a checksum over all of that (seed 0xAA), BS.
QByteArray wrapReply(int counter, QByteArrayView replyFrame, std::uint8_t mask);

struct DatagramRequest {
    int counter = 0;
    bool expectReply = true;
    QByteArray frame;  // unscrambled, from STX to the trailing "3"
};

// Each datagram is decoded whole: a scrambled frame may contain BEL or BS
// bytes, so the ends are the datagram's first and last bytes. Nothing when
// the layout, counter digits or outer checksum is wrong.
std::optional<DatagramRequest> unwrapRequest(QByteArrayView datagram, std::uint8_t mask);
// The unscrambled reply frame from STX to ETX when the datagram carries
// `expectedCounter` and its outer checksum is valid.
std::optional<QByteArray> unwrapReply(QByteArrayView datagram, int expectedCounter, std::uint8_t mask);

}  // namespace gv::proto
