/*
 * Tests the Windows-1252 helpers: encoding text to bytes, decoding bytes to text, mapping a single
 * byte to its character, and encoding into a fixed buffer. A character the code page cannot hold
 * becomes '?'.
 */
#include "common/Win1252.h"

#include <gtest/gtest.h>

namespace {

using namespace gv;

struct Case {
    const char* name;
    QString text;
    QByteArray bytes;
};

TEST(Win1252, EncodesAgainstTheCodePage)
{
    const Case cases[] = {
        {"ascii", QStringLiteral("AZaz09 ~"), "AZaz09 ~"},
        {"latin1", QString::fromUtf8("é ß ÿ"), "\xE9 \xDF \xFF"},
        {"euro", QString::fromUtf8("€"), "\x80"},
        {"quotes", QString::fromUtf8("“q” ‘s’ – — …"), "\x93q\x94 \x91s\x92 \x96 \x97 \x85"},
        {"high table", QString::fromUtf8("ŠšŽžŒœŸƒ™"), "\x8A\x9A\x8E\x9E\x8C\x9C\x9F\x83\x99"},
        {"outside", QString::fromUtf8("Ωж中"), "???"},
        {"C1 control", QString(QChar(0x81)), "?"},
        {"supplementary is one", QString::fromUtf8("a😀b"), "a?b"},
        {"lone surrogate", QString(QChar(0xD800)) + QLatin1Char('x'), "?x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win1252::encode(c.text), c.bytes);
        // A '?' means some character was replaced, so decoding cannot give the text back; the
        // reverse check runs only on lossless rows.
        if (!c.bytes.contains('?'))
            EXPECT_EQ(win1252::decode(c.bytes), c.text);
    }
}

TEST(Win1252, EveryByteRoundTripsExceptTheUndefinedFive)
{
    // Every one of the 256 bytes decodes to a single character, but these five come out of encode
    // as '?' instead of themselves.
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D");
    for (int b = 0; b < 256; ++b) {
        const QByteArray in(1, static_cast<char>(b));
        const QString text = win1252::decode(in);
        ASSERT_EQ(text.size(), 1);
        const QByteArray expected = undefined.contains(static_cast<char>(b)) ? QByteArray("?") : in;
        EXPECT_EQ(win1252::encode(text), expected) << "byte " << b;
    }
    EXPECT_EQ(win1252::toUnicode(0x80), u'\u20AC');
    EXPECT_EQ(win1252::toUnicode(0x9F), u'\u0178');
}

TEST(Win1252, EncodeIntoCutsAtCharacters)
{
    char buf[8] = {};
    // With a limit of 3, the emoji's surrogate pair writes one '?', é and € take one byte each,
    // and the rest is dropped; the return value counts the bytes written.
    EXPECT_EQ(win1252::encodeInto(QString::fromUtf8("😀é€xyz"), buf, 3), 3);
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("?\xE9\x80"));
    EXPECT_EQ(win1252::encodeInto(QStringLiteral("ab"), buf, 8), 2);
}

}  // namespace
