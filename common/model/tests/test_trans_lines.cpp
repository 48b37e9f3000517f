/*
 * Checks the fixed-column text forms of a transaction: the online line, the client text, the short
 * feed line and the stored record. Each has a set length, fields at fixed positions padded with
 * blanks, and a decoder that cuts fields by position. Widths count bytes in the installation's
 * code page, which ScopedCodePage switches for a test. A multibyte name therefore takes fewer
 * characters, and a cut keeps whole characters. It also covers FixedString, which cuts text to
 * capacity and turns characters the page cannot hold into '?', and the refusal text that names
 * such characters.
 */
#include "common/model/FixedString.h"
#include "common/model/TransLines.h"
#include "common/model/Win1252Text.h"
#include "common/model/CodePageText.h"
#include "testsupport/ScopedCodePage.h"

#include <gtest/gtest.h>

using namespace gv::model;

namespace {

// Every field holds text shorter than its column, so each column shows its value followed by
// blanks.
TOnlineTrans sample()
{
    TOnlineTrans t;
    t.date = "2004/03/09";
    t.time = "08:15:30";
    t.code = "C0";
    t.description = "Valid Entry Access";
    t.busNo = "01";
    t.unitNo = "15";
    t.readerNo = "05";
    t.cardNo = "012345";
    t.controllerName = "Lobby";
    t.doorName = "Front Door";
    t.name = "Ann Example";
    t.workstation = "Server";
    t.ipAddress = "127.0.0.1";
    return t;
}

// Slices by character position. For the Latin text used here, characters and bytes line up.
QString at(const QString& line, int pos, int width)
{
    return line.mid(pos, width);
}

}  // namespace

TEST(TransLines, OnlineLinePutsEveryFieldAtItsColumn)
{
    const QString line = encodeOnlineLine(sample());
    ASSERT_EQ(line.size(), OnlineLineLength);
    const struct {
        int pos, width;
        const char* text;
    } cols[] = {{0, 10, "2004/03/09"}, {10, 8, "08:15:30"}, {18, 2, "C0"}, {20, 30, "Valid Entry Access"},
                {50, 2, "01"}, {52, 2, "15"}, {54, 2, "05"}, {56, 6, "012345"}, {62, 12, "Lobby"},
                {74, 12, "Front Door"}, {86, 35, "Ann Example"}, {121, 20, "Server"}, {141, 15, "127.0.0.1"}};
    // Each field sits left-aligned and blank-padded to its width. For example "Lobby" at 62 is
    // followed by 7 blanks to fill 12.
    for (const auto& c : cols)
        EXPECT_EQ(at(line, c.pos, c.width), QString::fromLatin1(c.text).leftJustified(c.width)) << c.text;
    // Decoding gives back an equal record, so the padding blanks are dropped again.
    EXPECT_EQ(decodeOnlineLine(line), sample());
}

TEST(TransLines, ClientTextAndFeedLinePutEveryFieldAtItsColumn)
{
    // Same fields as the online line in another order, with the code last at 154, and the same
    // total length of 156.
    const QString text = encodeClientText(sample());
    ASSERT_EQ(text.size(), ClientTextLength);
    const struct {
        int pos, width;
        const char* text;
    } cols[] = {{0, 10, "2004/03/09"}, {10, 8, "08:15:30"}, {18, 20, "Server"}, {38, 15, "127.0.0.1"},
                {53, 12, "Lobby"}, {65, 12, "Front Door"}, {77, 2, "01"}, {79, 2, "15"}, {81, 2, "05"},
                {83, 6, "012345"}, {89, 35, "Ann Example"}, {124, 30, "Valid Entry Access"}, {154, 2, "C0"}};
    for (const auto& c : cols)
        EXPECT_EQ(at(text, c.pos, c.width), QString::fromLatin1(c.text).leftJustified(c.width)) << c.text;
    EXPECT_EQ(decodeClientText(text), sample());

    TOnlineTrans t = sample();
    // The name is 35 characters but the feed's name field holds 30. feedRecordOf keeps the first
    // 30, and the 35-wide column pads them with 5 blanks.
    t.name = QStringLiteral("A").repeated(35);
    const FeedRecord f = feedRecordOf(t);
    const QString feed = encodeFeedLine(f);
    ASSERT_EQ(feed.size(), FeedLineLength);
    // The first 22 characters are code, date without slashes, time without colons and card: C0 +
    // 20040309 + 081530 + 012345.
    EXPECT_EQ(feed.left(22), QStringLiteral("C020040309081530012345"));
    EXPECT_EQ(feed.mid(22, 35), QStringLiteral("A").repeated(30) + QStringLiteral("     "));
    EXPECT_EQ(feed.mid(57), QStringLiteral("Front Door  "));
    EXPECT_EQ(decodeFeedLine(feed).name.str(), QStringLiteral("A").repeated(30));
    EXPECT_EQ(decodeFeedLine(feed).doorName.str(), QStringLiteral("Front Door"));
}

TEST(TransLines, EmptyRecordsGiveFullLengthBlankLinesAndShortInputDecodes)
{
    // Empty records still encode to full-length blank lines: 156 for online and client, 69 for the
    // feed, 187 for a stored record.
    EXPECT_EQ(encodeOnlineLine({}), QString(156, u' '));
    EXPECT_EQ(encodeClientText({}), QString(156, u' '));
    EXPECT_EQ(encodeFeedLine({}), QString(69, u' '));
    EXPECT_EQ(encodeStoredRecord({}), QString(187, u' '));
    EXPECT_EQ(decodeOnlineLine(u""), TOnlineTrans{});
    // A short line decodes field by field. The date gets its full 10 characters, the time gets the
    // 5 left (" 08:1", including the blank at 10), and later fields stay empty.
    const TOnlineTrans cut = decodeOnlineLine(u"2004/03/09 08:1");
    EXPECT_EQ(cut.date.str(), QStringLiteral("2004/03/09"));
    EXPECT_EQ(cut.time.str(), QStringLiteral(" 08:1"));
    EXPECT_TRUE(cut.ipAddress.isEmpty());
}

TEST(TransLines, LeadingBlankFieldsKeepTheirColumns)
{
    TOnlineTrans t;  // no date: cutting by position must not shift the rest
    t.code = "SK";
    t.busNo = "00";
    t.ipAddress = "127.0.0.1";
    const TOnlineTrans back = decodeOnlineLine(encodeOnlineLine(t));
    EXPECT_EQ(back, t);
}

TEST(TransLines, StoredRecordRoundTripsThroughWin1252)
{
    TTransRecord r;
    r.date = "2004/03/09";
    r.code = "CG";
    r.description = QStringLiteral("Door Forced Open");
    // The name uses characters that Windows-1252 holds in one byte each, among them the euro sign,
    // so the round trip through bytes keeps them.
    r.name = QStringLiteral("Zoë Ñandú €uro");
    r.shift = QStringLiteral("Night");
    r.ipAddress = "192.168.100.200";
    const QByteArray bytes = toWin1252(encodeStoredRecord(r));
    ASSERT_EQ(bytes.size(), StoredRecordLineLength);
    EXPECT_EQ(decodeStoredRecord(fromWin1252(bytes)), r);
}

TEST(FixedString, CutsToCapacityAndReplacesCharactersOutsideWin1252)
{
    // Ten characters into capacity 6 keep only the first six.
    FixedString<6> card = QStringLiteral("1234567890");
    EXPECT_EQ(card.str(), QStringLiteral("123456"));
    // The Greek letter and the emoji each become a single '?', even though the emoji is two UTF-16
    // units. The Windows-1252 byte count then equals the string's size.
    FixedString<12> name = QStringLiteral("Ωmega €5 😀x");
    EXPECT_EQ(name.str(), QStringLiteral("?mega €5 ?x"));
    EXPECT_EQ(toWin1252(name.str()).size(), name.size());
    EXPECT_EQ(toWin1252(QStringLiteral("€Š")), QByteArray("\x80\x8A"));
    // Byte 0x81 has no Windows-1252 character and decodes to U+0081 instead of failing.
    EXPECT_EQ(fromWin1252("\x80\x81\xE9"), QStringLiteral("€\u0081é"));
}

TEST(TransLines, WidthsCountBytesOfTheInstallationsCodePage)
{
    struct Case {
        const char* page;
        const char* description;
        const char* name;
        const char* door;
    };
    // Each case sets a code page and puts text from that page into fields whose widths count
    // bytes. A byte slice of the encoded line must equal the page's own encoding of the text,
    // padded with blanks.
    const Case cases[] = {
        {"GBK", "有效进入", "张伟", "前门"},
        {"Big5", "有效進入", "陳大文", "前門"},
        {"1251", "Вход разрешён", "Иван Петров", "Дверь"},
        {"1252", "Entrée validée", "Zoë Müller", "Porte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const gv::test::ScopedCodePage cp(QString::fromLatin1(c.page));
        const QString description = QString::fromUtf8(c.description);
        const QString name = QString::fromUtf8(c.name);
        const QString door = QString::fromUtf8(c.door);
        TOnlineTrans t = sample();
        t.description = description;
        t.name = name;
        t.doorName = door;

        const QByteArray online = toCodePage(encodeOnlineLine(t));
        ASSERT_EQ(online.size(), OnlineLineLength);
        EXPECT_EQ(online.mid(74, 12), cp.page().encode(door).leftJustified(12, ' '));
        EXPECT_EQ(online.mid(86, 35), cp.page().encode(name).leftJustified(35, ' '));
        const TOnlineTrans fromLine = decodeOnlineLine(fromCodePage(online));
        EXPECT_EQ(fromLine.description.str(), description);
        EXPECT_EQ(fromLine.name.str(), name);
        EXPECT_EQ(fromLine.workstation.str(), QStringLiteral("Server"));  // after the name, in its column

        const QByteArray client = toCodePage(encodeClientText(t));
        ASSERT_EQ(client.size(), ClientTextLength);
        // Decoding the client text must give the same record as decoding the online line, so both
        // layouts agree on byte widths.
        EXPECT_EQ(decodeClientText(fromCodePage(client)), fromLine);

        TTransRecord r;
        r.date = t.date;
        r.description = description;
        r.doorName = door;
        r.name = name;
        r.shift = QStringLiteral("Night");
        const QByteArray stored = toCodePage(encodeStoredRecord(r));
        ASSERT_EQ(stored.size(), StoredRecordLineLength);
        const TTransRecord back = decodeStoredRecord(fromCodePage(stored));
        EXPECT_EQ(back.name.str(), name);
        EXPECT_EQ(back.doorName.str(), door);
        EXPECT_EQ(back.shift.str(), QStringLiteral("Night"));
    }
}

TEST(FixedString, CapacityCountsBytesAndACutKeepsWholeCharacters)
{
    const gv::test::ScopedCodePage cp(u"GBK");
    const QString zhang = QString::fromUtf8("张");
    // Under GBK each of these characters takes two bytes. Capacity 5 fits two and leaves the odd
    // byte empty rather than holding half a character, while 6 fits three.
    EXPECT_EQ(FixedString<5>(zhang.repeated(3)).str(), zhang.repeated(2));
    EXPECT_EQ(FixedString<6>(zhang.repeated(3)).str(), zhang.repeated(3));
    // a(1) + 张(2) + '?' for the emoji(1) + Ж(2) makes 6 bytes, so b is cut.
    EXPECT_EQ(FixedString<6>(QString::fromUtf8("a张😀Жb")).str(), QString::fromUtf8("a张?Ж"));

    // The feed sends the first 30 bytes of a name: 15 such characters.
    TOnlineTrans t = sample();
    t.name = zhang.repeated(17);
    // Seventeen two-byte characters make 34 bytes, within the name's 35, so the record keeps all
    // of them.
    ASSERT_EQ(t.name.str(), zhang.repeated(17));
    const FeedRecord f = feedRecordOf(t);
    EXPECT_EQ(f.name.str(), zhang.repeated(15));
    const QByteArray feed = toCodePage(encodeFeedLine(f));
    ASSERT_EQ(feed.size(), FeedLineLength);
    // The 35-wide column holds 30 bytes of name followed by 5 blanks.
    EXPECT_EQ(feed.mid(22, 35), cp.page().encode(zhang.repeated(15)).leftJustified(35, ' '));
    EXPECT_EQ(decodeFeedLine(fromCodePage(feed)).doorName.str(), QStringLiteral("Front Door"));
}

TEST(CodePageText, RefusalNamesTheCharactersTheCodePageCannotHold)
{
    // Under the default page ë fits but the Chinese characters do not. The refusal quotes the
    // unfit characters once each, in order of appearance, so the repeated 张 is not listed twice.
    EXPECT_TRUE(codePageRefusal(QStringLiteral("Zoë")).isEmpty());
    EXPECT_TRUE(textFitsCodePage(QStringLiteral("Zoë")));
    EXPECT_FALSE(textFitsCodePage(QString::fromUtf8("张伟")));
    EXPECT_EQ(codePageRefusal(QString::fromUtf8("张伟 Zoë 张")),
              QString::fromUtf8("The characters \"张伟\" cannot be stored in code page Windows-1252."));
    // Under GBK the result is reversed: Chinese fits and ë is refused, and the page name in the
    // text changes with it.
    const gv::test::ScopedCodePage cp(u"GBK");
    EXPECT_TRUE(codePageRefusal(QString::fromUtf8("张伟")).isEmpty());
    EXPECT_EQ(codePageRefusal(QString::fromUtf8("Zoë")),
              QString::fromUtf8("The characters \"ë\" cannot be stored in code page GBK."));
}
