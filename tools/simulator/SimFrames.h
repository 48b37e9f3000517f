#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace gv::sim {

// A request frame as a controller receives it.
struct SimRequest {
    int unit = 0;
    std::uint8_t headerByte = 0;
    QByteArray command;  // two characters
    QByteArray data;
    std::uint8_t replySeed = 0x55;  // 0x55 for requests sent with seed 0xAA, 0 for seed 0
};

// Checks one frame from STX through ETX (a trailing "3" is not part of it).
// Nothing when the layout or checksum (seed 0xAA or 0) is wrong.
std::optional<SimRequest> parseRequest(QByteArrayView frame);

// Cuts request frames out of a byte stream (serial bus, TCP connection):
// STX starts a frame, ETX ends it; anything else outside a frame is skipped.
class RequestStream {
public:
    static constexpr qsizetype MaxFrame = 2048;
    std::vector<QByteArray> feed(QByteArrayView bytes);

private:
    QByteArray m_frame;
    bool m_inFrame = false;
};

// STX, "0", the address byte, the echo, the data, the checksum with `seed`
// (one bit flipped when `corrupt`), ETX.
QByteArray buildReply(int unit, QByteArrayView echo, QByteArrayView data, std::uint8_t seed, bool corrupt = false);

}  // namespace gv::sim
