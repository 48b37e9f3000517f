/*
 * Builds and parses datagrams that carry a controller frame. Each datagram holds BEL, then a reply
 * flag (requests only), then a four-digit counter, the scrambled frame, an outer checksum over all
 * the bytes before it, and BS. Requests and replies use seeds that differ in every bit, so a
 * request's checksum always fails the reply check and the reverse. Parsing checks the ends and the
 * checksum in body, then the flag and counter digits, then applies scramble with the same mask.
 */
#include "controllers/DatagramWrapper.h"

#include "controllers/Frame.h"
#include "controllers/LinkScrambling.h"

namespace gv::proto {

namespace {

QByteArray counterText(int counter)
{
    // With truncation on, 7 becomes "0007" and 1000 stays "1000".
    return QByteArray::number(counter).rightJustified(4, '0', true);
}

std::optional<int> counterOf(QByteArrayView text)
{
    if (text.size() != 4)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Only exactly four ASCII digits are accepted: "0042" gives 42, while "42  " or "-042"
        // gives nothing.
        v = v * 10 + (c - '0');
    }
    return v;
}

// Ends and outer checksum; returns the body between BEL and the checksum.
std::optional<QByteArrayView> body(QByteArrayView d, std::uint8_t seed)
{
    // Three bytes is the minimum: BEL, checksum, BS.
    if (d.size() < 3 || d.size() > MaxDatagramBytes || d.front() != DatagramStart || d.back() != DatagramEnd)
        return std::nullopt;
    // The checksum byte is the second-to-last byte; validation covers BEL through that byte and
    // leaves out BS.
    const QByteArrayView throughChecksum = d.first(d.size() - 1);
    if (!replyChecksumValid(seed, throughChecksum))
        return std::nullopt;
    // Removes BEL at the front and the checksum and BS at the end: a 10-byte datagram yields its
    // bytes 1 to 7.
    return d.sliced(1, d.size() - 3);
}

}  // namespace

QByteArray wrapRequest(int counter, QByteArrayView frame, bool expectReply, std::uint8_t mask)
{
    QByteArray d;
    d.append(DatagramStart);
    d.append(expectReply ? "01" : "00");
    d.append(counterText(counter));
    d.append(scramble(frame, mask));
    // The checksum covers d as built so far, BEL included.
    d.append(char(checksum(DatagramRequestSeed, d)));
    d.append(DatagramEnd);
    return d;
}

QByteArray wrapReply(int counter, QByteArrayView replyFrame, std::uint8_t mask)
{
    QByteArray d;
    d.append(DatagramStart);
    d.append(counterText(counter));
    d.append(scramble(replyFrame, mask));
    d.append(char(checksum(DatagramReplySeed, d)));
    d.append(DatagramEnd);
    return d;
}

std::optional<DatagramRequest> unwrapRequest(QByteArrayView datagram, std::uint8_t mask)
{
    const auto b = body(datagram, DatagramRequestSeed);
    // The body must hold the two-character flag and the four counter digits; the frame itself may
    // be empty here.
    if (!b || b->size() < 6)
        return std::nullopt;
    const QByteArrayView flag = b->first(2);
    if (flag != "01" && flag != "00")
        return std::nullopt;
    const auto counter = counterOf(b->sliced(2, 4));
    if (!counter)
        return std::nullopt;
    DatagramRequest r;
    r.expectReply = flag == "01";
    r.counter = *counter;
    r.frame = scramble(b->sliced(6), mask);
    return r;
}

std::optional<QByteArray> unwrapReply(QByteArrayView datagram, int expectedCounter, std::uint8_t mask)
{
    const auto b = body(datagram, DatagramReplySeed);
    if (!b || b->size() < 5)
        return std::nullopt;
    const auto counter = counterOf(b->first(4));
    // A reply carrying any other counter is rejected, such as a late answer to an earlier request.
    if (!counter || *counter != expectedCounter)
        return std::nullopt;
    QByteArray frame = scramble(b->sliced(4), mask);
    // Unlike a request frame, which ends in the trailer, the unscrambled reply must end exactly at
    // ETX.
    if (frame.isEmpty() || static_cast<std::uint8_t>(frame.front()) != Stx ||
        static_cast<std::uint8_t>(frame.back()) != Etx)
        return std::nullopt;
    return frame;
}

}  // namespace gv::proto
