/*
 * Compares built request frames byte by byte with hand-computed frames, and checks that the reply
 * checksum rule looks only at the low seven bits. It also checks the sequence and clock data text,
 * and looks commands up in the table by command and data and by letter.
 */
#include "ProtoTestSupport.h"
#include "controllers/ClockCommand.h"
#include "controllers/CommandTable.h"
#include "controllers/Frame.h"
#include "controllers/PollCommand.h"

#include <gtest/gtest.h>

using namespace gv::proto;
using gv::proto::test::hex;

TEST(RequestFrame, BytesAndChecksumsMatchHandComputedFrames)
{
    const struct {
        std::uint8_t header;
        int unit;
        const char* command;
        const char* data;
        std::uint8_t seed;
        const char* frame;
    } cases[] = {
        // unit 3, model 0, poll for 0000: checksum over STX, 81, 82, 83, "M0", "0000"
        {0x81, 3, "M0", "0000", 0xAA, "02 81 82 83 4d 30 30 30 30 30 d5 03 33"},
        {0x85, 15, "M0", "000123", 0xAA, "02 85 82 8f 4d 30 30 30 30 31 32 33 dd 03 33"},
        {0x88, 0, "00", "20040309081500", 0xAA,
         "02 88 82 80 30 30 32 30 30 34 30 33 30 39 30 38 31 35 30 30 a2 03 33"},
        {0x81, 7, "A0", "001234", 0x00, "02 81 82 87 41 30 30 30 31 32 33 34 f3 03 33"},
        {0x81, 1, "21", "", 0xAA, "02 81 82 81 32 31 a9 03 33"},
        {0x81, 17, "21", "", 0xAA, "02 81 82 81 32 31 a9 03 33"},  // only the low four bits of the unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // Comparing spaced hex text shows which byte differs when a case fails.
        EXPECT_EQ(buildRequest(c.header, c.unit, c.command, c.data, c.seed).toHex(' '), QByteArray(c.frame));
    }
    EXPECT_EQ(checksum(0xAA, hex("02 81 82 83 4d 30 30 30 30 30")), 0xD5);
    // The top bit is always set: from seed 0 with no bytes the XOR is 0, which gives 0x80.
    EXPECT_EQ(checksum(0x00, QByteArray()), 0x80);
}

TEST(RequestFrame, ReplyChecksumLooksAtLowSevenBitsOnly)
{
    const QByteArray body = hex("02 30 83 4d 30 30");  // STX, byte, address, "M0", "0"
    std::uint8_t x = 0x55;
    for (char c : body)
        x ^= static_cast<std::uint8_t>(c);
    EXPECT_TRUE(replyChecksumValid(0x55, body + char(x)));
    // A reply checksum with its top bit flipped still passes. A flipped low bit or a different
    // seed makes it fail.
    EXPECT_TRUE(replyChecksumValid(0x55, body + char(x ^ 0x80)));
    EXPECT_FALSE(replyChecksumValid(0x55, body + char(x ^ 0x01)));
    EXPECT_FALSE(replyChecksumValid(0x00, body + char(x)));
}

TEST(PollAndClockData, SequenceWidthsAndClockText)
{
    // The sequence is zero-padded to the width, four or six digits.
    EXPECT_EQ(pollData(0, 4), QByteArray("0000"));
    EXPECT_EQ(pollData(9999, 4), QByteArray("9999"));
    EXPECT_EQ(pollData(123, 6), QByteArray("000123"));
    EXPECT_EQ(pollData(999999, 6), QByteArray("999999"));
    // Clock data is year, month, day, hour, minute and second as fourteen digits.
    EXPECT_EQ(clockCommandData(QDateTime(QDate(2004, 3, 9), QTime(8, 5, 7))), QByteArray("20040309080507"));
}

TEST(CommandTable, LookupByCommandAndDataAndByLetter)
{
    const struct {
        const char* command;
        const char* data;
        char letter;  // 0: not in the table
        const char* name;
        const char* detail;
    } cases[] = {
        {"A0", "001234ABCDEF", 'G', "Install Card", "001234"},
        {"i0", "0012", 'G', "Install Card", "0012"},
        {"50", "1", '0', "Security On", ""},
        {"50", "0", '1', "Security Off", ""},
        {"50", "2", 0, "", ""},
        {"50", "", 0, "", ""},
        {"10", "3xxxx", 'B', "Set Door Para", "3"},
        {"20", "07rest", 'D', "Set TimeSet", "07"},
        {"O0", "2", '3', "Pulse Door", "2"},
        {"71", "", '8', "Clear Card DB", ""},
        {"K0", "", '9', "Clear AnitPB", ""},
        {"M0", "0000", 0, "", ""},
        {"a0", "001234", 0, "", ""},
    };
    // Some commands pick their entry by the data: "50" with "1" is Security On, with "0" Security
    // Off, and anything else finds nothing. commandDetail keeps part of the data, for example six
    // characters for "A0" and one for "10".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.data);
        const CommandEntry* e = findCommand(QString::fromLatin1(c.command), QString::fromLatin1(c.data));
        if (c.letter == 0) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->letter, c.letter);
        EXPECT_STREQ(e->name, c.name);
        EXPECT_EQ(commandDetail(*e, QString::fromLatin1(c.data)), QString::fromLatin1(c.detail));
    }
    // The table has 25 entries. Lookup by letter is case-sensitive: 'G' names Install Card and 'g'
    // finds nothing.
    EXPECT_EQ(commandTable().size(), 25u);
    EXPECT_EQ(commandNameOfLetter(u'G'), QStringLiteral("Install Card"));
    EXPECT_EQ(commandNameOfLetter(u'3'), QStringLiteral("Pulse Door"));
    EXPECT_EQ(commandNameOfLetter(u'N'), QStringLiteral("Holiday 2 Date"));
    EXPECT_TRUE(commandNameOfLetter(u'Z').isEmpty());
    EXPECT_TRUE(commandNameOfLetter(u'g').isEmpty());
}
