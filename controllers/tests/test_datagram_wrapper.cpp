/*
 * Checks how frames are wrapped into datagrams: the layout of a wrapped request and its round
 * trip, and each way unwrapReply turns a datagram down. It also covers the counter's wrap after
 * 1000, and shows that scrambled bytes that look like frame ends do not shorten a datagram.
 * kRequest is a built poll request for unit 3, and kReply is a minimal "M0" reply whose checksum
 * comes from seed 0x55. All three tests share both.
 */
#include "controllers/DatagramWrapper.h"
#include "controllers/Frame.h"
#include "controllers/LinkScrambling.h"

#include <gtest/gtest.h>

using namespace gv::proto;

namespace {

const QByteArray kRequest = buildRequest(0x81, 3, "M0", "0042", DefaultSendSeed);
const QByteArray kReply = QByteArray("\x02" "0\x83" "M00", 6) + char(checksum(0x55, QByteArray("\x02" "0\x83" "M00", 6))) + '\x03';

TEST(DatagramWrapper, RequestLayoutAndRoundTrip)
{
    // Expected layout: a leading 0x07, the six characters "010007" for counter 7 with a reply
    // expected, and the request scrambled with the mask. Then comes a checksum over all earlier
    // bytes from seed 0x55, and a closing 0x08.
    const QByteArray d = wrapRequest(7, kRequest, true, 0x3C);
    EXPECT_EQ(d.front(), '\x07');
    EXPECT_EQ(d.mid(1, 6), "010007");
    EXPECT_EQ(d.mid(7, kRequest.size()), scramble(kRequest, 0x3C));
    EXPECT_EQ(std::uint8_t(d[d.size() - 2]), checksum(0x55, d.first(d.size() - 2)));
    EXPECT_EQ(d.back(), '\x08');
    const auto r = unwrapRequest(d, 0x3C);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->counter, 7);
    EXPECT_TRUE(r->expectReply);
    EXPECT_EQ(r->frame, kRequest);
}

TEST(DatagramWrapper, ReplyChecks)
{
    const QByteArray good = wrapReply(1000, kReply, 0x3C);
    // With value_or("none"), a rejected datagram fails the comparison instead of the test reading
    // an empty optional.
    ASSERT_EQ(unwrapReply(good, 1000, 0x3C).value_or("none"), kReply);

    QByteArray badSum = good;
    // The lowest bit is flipped, so only the outer checksum is wrong.
    badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] ^ 0x01);
    QByteArray noEnd = good;
    noEnd.chop(1);
    QByteArray longOne = good;
    // The MaxDatagramBytes filler bytes go in after the start, which keeps both ends in place and
    // fails the datagram on its size alone.
    longOne.insert(5, QByteArray(MaxDatagramBytes, 'x'));
    struct Case {
        const char* name;
        QByteArray datagram;
        int counter;
    } cases[] = {
        {"wrong counter", good, 999},
        {"bad outer checksum", badSum, 1000},
        {"no BS at the end", noEnd, 1000},
        {"over 500 bytes", longOne, 1000},
        {"empty", QByteArray(), 1000},
        {"ends only", QByteArray("\x07\x08"), 1000},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(unwrapReply(c.datagram, c.counter, 0x3C)) << c.name;
}

TEST(DatagramWrapper, CounterWrapsAfterOneThousand)
{
    // Counters run from 0 to 1000 inclusive, and 1000 is followed by 0.
    EXPECT_EQ(nextDatagramCounter(0), 1);
    EXPECT_EQ(nextDatagramCounter(999), 1000);
    EXPECT_EQ(nextDatagramCounter(1000), 0);
}

TEST(DatagramWrapper, ScrambledBytesThatLookLikeEndsDoNotCutTheDatagram)
{
    // With mask 0x05 the STX of the frame becomes BEL and ETX becomes 0x06;
    // a mask of 0x0B turns ETX into BS. Decoding takes the datagram whole.
    for (std::uint8_t mask : {std::uint8_t(0x05), std::uint8_t(0x0B)}) {
        // The round trip must hold for both masks, even though scrambled bytes equal the
        // datagram's end markers.
        const QByteArray d = wrapReply(12, kReply, mask);
        EXPECT_EQ(unwrapReply(d, 12, mask).value_or("none"), kReply) << int(mask);
    }
}

}  // namespace
