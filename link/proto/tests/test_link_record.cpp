/*
 * Tests the plain link layer: the field positions and padding of encodeRecord, the client-only
 * slot substitution in poll codes, the matching rules and length check of decodeRecord, the
 * classification of control datagrams, and the handshake arithmetic and sequence counter. sample()
 * fills every field with text shorter than its width, so the padding shows.
 */
#include "link/proto/Datagram.h"
#include "link/proto/Handshake.h"
#include "link/proto/LinkConstants.h"
#include "link/proto/LinkRecord.h"

#include <gtest/gtest.h>

using namespace gv::link;

namespace {

LinkRecord sample()
{
    LinkRecord r;
    r.code = "SLS";
    r.data = "Tavrin  Ridara";
    r.slot = '2';
    r.handshake = "012345";
    r.user = "Tavrin";
    r.ip = "127.0.0.1";
    r.workstation = "DESK-7";
    r.sequence = "0042";
    return r;
}

}  // namespace

TEST(LinkRecord, FieldsSitAtTheirPositionsAndTheCodeStaysPlain)
{
    // std::nullopt skips scrambling, so each field can be read at its offset directly.
    const QByteArray plain = encodeRecord(sample(), std::nullopt);
    ASSERT_EQ(plain.size(), RecordLength);
    EXPECT_EQ(plain.mid(0, 3), "SLS");
    EXPECT_EQ(plain.mid(3, 180), QByteArray("Tavrin  Ridara").leftJustified(180, ' '));
    EXPECT_EQ(plain.at(183), '2');
    EXPECT_EQ(plain.mid(184, 6), "012345");
    EXPECT_EQ(plain.mid(190, 20), QByteArray("Tavrin").leftJustified(20, ' '));
    EXPECT_EQ(plain.mid(210, 15), QByteArray("127.0.0.1").leftJustified(15, ' '));
    EXPECT_EQ(plain.mid(225, 20), QByteArray("DESK-7").leftJustified(20, ' '));
    EXPECT_EQ(plain.mid(245, 4), "0042");

    const QByteArray scrambled = encodeRecord(sample(), std::uint8_t(0x9B));
    EXPECT_EQ(scrambled.left(3), "SLS");
    // Every byte from index 3 on is XORed with the key, and the three code bytes stay unchanged.
    for (int i = 3; i < RecordLength; ++i)
        ASSERT_EQ(std::uint8_t(scrambled[i]), std::uint8_t(plain[i]) ^ 0x9B) << i;
}

TEST(LinkRecord, OverlongFieldsAreCutSoTheRecordKeepsItsLength)
{
    LinkRecord r = sample();
    r.data = QByteArray(400, 'd');
    r.user = QByteArray(40, 'u');
    r.workstation = QByteArray(40, 'w');
    const QByteArray plain = encodeRecord(r, std::nullopt);
    ASSERT_EQ(plain.size(), RecordLength);
    // Index 182 is the last data byte, so a 400-byte data field is cut to 180 and the slot at 183
    // doesn't move.
    EXPECT_EQ(plain.at(182), 'd');
    EXPECT_EQ(plain.at(183), '2');
    EXPECT_EQ(plain.mid(245, 4), "0042");
}

TEST(LinkRecord, PollCodeCarriesTheSlotDigit)
{
    LinkRecord r = sample();
    r.code = "SGT";
    EXPECT_EQ(encodeRecord(r, std::uint8_t(0x81), Sender::Client).left(3), "SG2");
    // Only a client substitutes the slot digit; a server sends "SGT" as it is.
    EXPECT_EQ(encodeRecord(r, std::uint8_t(0x81), Sender::Server).left(3), "SGT");
    r.code = "SXS";
    EXPECT_EQ(encodeRecord(r, std::uint8_t(0x81), Sender::Client).left(3), "SX2");
}

TEST(LinkRecord, DecodeRoundTripsAndMatchesBySlotAndHandshake)
{
    const QByteArray wire = encodeRecord(sample(), std::uint8_t(0xC4));
    struct Case {
        const char* name;
        std::uint8_t key;
        char slot;
        QByteArray handshake;
        MatchMode mode;
        MatchResult expected;
    } cases[] = {
        {"right key and fields", 0xC4, '2', "012345", MatchMode::Exact, MatchResult::Match},
        {"wrong slot", 0xC4, '3', "012345", MatchMode::Exact, MatchResult::NoMatch},
        {"wrong handshake", 0xC4, '2', "012346", MatchMode::Exact, MatchResult::NoMatch},
        {"wrong key", 0xC5, '2', "012345", MatchMode::Exact, MatchResult::NoMatch},
        {"trimmed comparison", 0xC4, '2', " 012345 ", MatchMode::Trimmed, MatchResult::Match},
        {"exact comparison refuses blanks", 0xC4, '2', " 012345 ", MatchMode::Exact, MatchResult::NoMatch},
    };
    // A wrong key gives NoMatch, not Rejected: the length is right, so the fields are cut from
    // garbled bytes that fail the comparison.
    for (const Case& c : cases) {
        const Decoded d = decodeRecord(wire, c.key, c.slot, c.handshake, c.mode);
        EXPECT_EQ(d.result, c.expected) << c.name;
    }
    // Default mode is Exact. Fields come back padded; trimmed() removes the outer blanks but keeps
    // the double space inside data.
    const Decoded d = decodeRecord(wire, std::uint8_t(0xC4), '2', "012345");
    EXPECT_EQ(trimmed(d.record.data), "Tavrin  Ridara");
    EXPECT_EQ(trimmed(d.record.workstation), "DESK-7");
    EXPECT_EQ(d.record.sequence, "0042");
}

TEST(LinkRecord, OnlyRecordsOf249CharactersAreDecoded)
{
    const QByteArray wire = encodeRecord(sample(), std::nullopt);
    for (qsizetype len : {0, 1, 9, 248, 250, 500}) {
        // leftJustified with truncate pads or cuts to len, so each length differs from 249.
        QByteArray d = wire.leftJustified(len, ' ', true);
        EXPECT_EQ(decodeRecord(d, std::nullopt, '2', "012345").result, MatchResult::Rejected) << len;
    }
}

TEST(Datagram, OnlyOneByteControlValuesAreControlDatagrams)
{
    QByteArray recordWithControlBytes = encodeRecord(sample(), std::nullopt);
    // Control byte values inside a full record don't change its kind; only a one-byte datagram can
    // be a control.
    recordWithControlBytes[10] = ConnectByte;
    recordWithControlBytes[11] = DroppedByte;
    struct Case {
        QByteArray bytes;
        DatagramKind kind;
    } cases[] = {
        {QByteArray(), DatagramKind::Ignored},
        {QByteArray(1, ConnectByte), DatagramKind::Connect},
        {QByteArray(1, DisconnectByte), DatagramKind::Disconnect},
        {QByteArray(1, DroppedByte), DatagramKind::Dropped},
        {QByteArray(1, ReportReadyByte), DatagramKind::ReportReady},
        {QByteArray(1, 0x04), DatagramKind::Record},
        {QByteArray(2, ConnectByte), DatagramKind::Record},
        {recordWithControlBytes, DatagramKind::Record},
        {QByteArray(500, 'x'), DatagramKind::Record},
        {QByteArray(501, 'x'), DatagramKind::Ignored},
    };
    // Empty and over-500-byte datagrams are Ignored, in line with MinDatagram and MaxDatagram; a
    // single byte of any other value is a Record.
    for (const Case& c : cases)
        EXPECT_EQ(classifyDatagram(c.bytes), c.kind) << c.bytes.size();
}

TEST(Handshake, AnswersStaySixDigitsAndKeysAreNeverZero)
{
    // Covers every possible challenge: each answer fits six digits and gives a nonzero slot key.
    for (int c = 0; c <= ChallengeMax; ++c) {
        const int a = answerOf(c);
        ASSERT_GE(a, 0);
        ASSERT_LE(a, 999999);
        ASSERT_NE(slotKeyOf(a), 0);
        ASSERT_EQ(handshakeText(a).size(), 6);
    }
    EXPECT_NE(answerOf(1), answerOf(2));
    // A source that returns its bound reaches ChallengeMax, and a source that returns far more is
    // clamped to it.
    EXPECT_EQ(drawChallenge([](int n) { return n; }), ChallengeMax);
    EXPECT_EQ(drawChallenge([](int) { return 0; }), 0);
    EXPECT_EQ(drawChallenge([](int) { return 1 << 30; }), ChallengeMax);  // a misbehaving source is clamped
}

TEST(Handshake, SequenceRunsFromZeroTo8000AndWraps)
{
    SequenceCounter s;
    // take() returns the current value and then advances.
    EXPECT_EQ(s.take(), 0);
    while (s.value() != SequenceMax)
        s.advance();
    // take() at SequenceMax returns 8000 and wraps the counter back to 0.
    EXPECT_EQ(sequenceText(s.take()), "8000");
    EXPECT_EQ(s.value(), 0);
}
