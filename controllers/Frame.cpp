/*
 * Builds request frames and checks reply checksums, both with a seeded XOR over every byte.
 */
#include "controllers/Frame.h"

#include "common/model/Addressing.h"

namespace gv::proto {

namespace {

std::uint8_t xorAll(std::uint8_t seed, QByteArrayView bytes)
{
    for (char c : bytes)
        seed ^= static_cast<std::uint8_t>(c);
    return seed;
}

}  // namespace

std::uint8_t checksum(std::uint8_t seed, QByteArrayView bytes)
{
    // Forcing bit 7 keeps the checksum byte at 0x80 or above, so it can never equal STX or ETX.
    return xorAll(seed, bytes) | 0x80;
}

QByteArray buildRequest(std::uint8_t headerByte, int unit, QByteArrayView command, QByteArrayView data,
                        std::uint8_t sendSeed)
{
    QByteArray f;
    f.reserve(4 + command.size() + data.size() + 3);
    f.append(char(Stx));
    f.append(char(headerByte));
    f.append(char(RequestMarker));
    f.append(char(model::addressByte(unit)));
    f.append(command);
    f.append(data);
    // The checksum covers STX through the data, so it is appended before ETX and the trailer.
    f.append(char(checksum(sendSeed, f)));
    f.append(char(Etx));
    f.append(FrameTrailer);
    return f;
}

bool replyChecksumValid(std::uint8_t replySeed, QByteArrayView frameThroughChecksum)
{
    // Only the low seven bits are tested because checksum() forces bit 7: the XOR of the seed, the
    // bytes and their check byte is always 0x00 or 0x80.
    return (xorAll(replySeed, frameThroughChecksum) & 0x7F) == 0;
}

}  // namespace gv::proto
