#include "common/model/FixedString.h"
#include "common/model/TransLines.h"
#include "common/model/Win1252Text.h"

#include <gtest/gtest.h>

using namespace gv::model;

namespace {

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
    for (const auto& c : cols)
        EXPECT_EQ(at(line, c.pos, c.width), QString::fromLatin1(c.text).leftJustified(c.width)) << c.text;
    EXPECT_EQ(decodeOnlineLine(line), sample());
}

TEST(TransLines, ClientTextAndFeedLinePutEveryFieldAtItsColumn)
{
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
    t.name = QStringLiteral("A").repeated(35);
    const FeedRecord f = feedRecordOf(t);
    const QString feed = encodeFeedLine(f);
    ASSERT_EQ(feed.size(), FeedLineLength);
    EXPECT_EQ(feed.left(22), QStringLiteral("C020040309081530012345"));
    EXPECT_EQ(feed.mid(22, 35), QStringLiteral("A").repeated(30) + QStringLiteral("     "));
    EXPECT_EQ(feed.mid(57), QStringLiteral("Front Door  "));
    EXPECT_EQ(decodeFeedLine(feed).name.str(), QStringLiteral("A").repeated(30));
    EXPECT_EQ(decodeFeedLine(feed).doorName.str(), QStringLiteral("Front Door"));
}

TEST(TransLines, EmptyRecordsGiveFullLengthBlankLinesAndShortInputDecodes)
{
    EXPECT_EQ(encodeOnlineLine({}), QString(156, u' '));
    EXPECT_EQ(encodeClientText({}), QString(156, u' '));
    EXPECT_EQ(encodeFeedLine({}), QString(69, u' '));
    EXPECT_EQ(encodeStoredRecord({}), QString(187, u' '));
    EXPECT_EQ(decodeOnlineLine(u""), TOnlineTrans{});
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
    r.name = QStringLiteral("Zoë Ñandú €uro");
    r.shift = QStringLiteral("Night");
    r.ipAddress = "192.168.100.200";
    const QByteArray bytes = toWin1252(encodeStoredRecord(r));
    ASSERT_EQ(bytes.size(), StoredRecordLineLength);
    EXPECT_EQ(decodeStoredRecord(fromWin1252(bytes)), r);
}

TEST(FixedString, CutsToCapacityAndReplacesCharactersOutsideWin1252)
{
    FixedString<6> card = QStringLiteral("1234567890");
    EXPECT_EQ(card.str(), QStringLiteral("123456"));
    FixedString<12> name = QStringLiteral("Ωmega €5 😀x");
    EXPECT_EQ(name.str(), QStringLiteral("?mega €5 ?x"));
    EXPECT_EQ(toWin1252(name.str()).size(), name.size());
    EXPECT_EQ(toWin1252(QStringLiteral("€Š")), QByteArray("\x80\x8A"));
    EXPECT_EQ(fromWin1252("\x80\x81\xE9"), QStringLiteral("€\u0081é"));
}
