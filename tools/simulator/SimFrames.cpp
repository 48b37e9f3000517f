/*
 * Handles request and reply frames. parseRequest checks a frame's layout and checksum and splits
 * out the address, command and data. RequestStream cuts frames out of a byte stream between STX
 * and ETX. buildReply assembles a reply frame. The seed that validated a request's checksum
 * decides which seed its reply is checksummed with.
 */
#include "tools/simulator/SimFrames.h"

#include "controllers/Frame.h"

namespace gv::sim {

// Eight bytes is a frame with no data at all: STX, header, marker, address, two command bytes,
// checksum and ETX.
std::optional<SimRequest> parseRequest(QByteArrayView f)
{
    // STX, header, 0x82, address, two command characters, data, checksum, ETX.
    if (f.size() < 8 || std::uint8_t(f.front()) != proto::Stx || std::uint8_t(f.back()) != proto::Etx)
        return std::nullopt;
    // The address byte carries 0x8 in its high nibble and the unit in its low nibble.
    if (std::uint8_t(f[2]) != proto::RequestMarker || (std::uint8_t(f[3]) & 0xF0) != 0x80)
        return std::nullopt;
    const QByteArrayView body = f.first(f.size() - 2);
    const std::uint8_t sum = std::uint8_t(f[f.size() - 2]);
    SimRequest r;
    // A checksum that matches with DefaultSendSeed gets a reply with DefaultReplySeed. One that
    // matches with seed 0 gets a reply with seed 0. Any other checksum rejects the frame.
    if (proto::checksum(proto::DefaultSendSeed, body) == sum)
        r.replySeed = proto::DefaultReplySeed;
    else if (proto::checksum(0, body) == sum)
        r.replySeed = 0;
    else
        return std::nullopt;
    r.headerByte = std::uint8_t(f[1]);
    r.unit = std::uint8_t(f[3]) & 0x0F;
    r.command = body.sliced(4, 2).toByteArray();
    r.data = body.sliced(6).toByteArray();
    return r;
}

std::vector<QByteArray> RequestStream::feed(QByteArrayView bytes)
{
    std::vector<QByteArray> frames;
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        // An STX restarts the frame even in the middle of one, so a partial frame is discarded.
        if (b == proto::Stx) {
            m_frame = QByteArray(1, c);
            m_inFrame = true;
        } else if (m_inFrame) {
            m_frame.append(c);
            if (b == proto::Etx) {
                frames.push_back(m_frame);
                m_inFrame = false;
                m_frame.clear();
            } else if (m_frame.size() > MaxFrame) {
                m_inFrame = false;
                m_frame.clear();
            }
        }
    }
    return frames;
}

QByteArray buildReply(int unit, QByteArrayView echo, QByteArrayView data, std::uint8_t seed, bool corrupt)
{
    QByteArray f;
    f.append(char(proto::Stx));
    f.append('0');
    f.append(char(0x80 | (unit & 0x0F)));
    f.append(echo);
    f.append(data);
    // The checksum covers STX through the data. With corrupt set, its low bit is flipped.
    std::uint8_t sum = proto::checksum(seed, f);
    if (corrupt)
        sum ^= 0x01;
    f.append(char(sum));
    f.append(char(proto::Etx));
    return f;
}

}  // namespace gv::sim
