/*
 * Tests the code page table for GBK, Big5, 1251 and 1252. It covers lookup by name, alias or dBase
 * language-driver byte, encoding and decoding, and the fits and misfits checks. It also covers
 * cutting encoded text to a byte limit without splitting a character and choosing the current code
 * page from an ini setting. Characters a page cannot hold encode as '?', and undefined bytes
 * decode as U+FFFD.
 */
#include "common/CodePage.h"
#include "testsupport/ScopedCodePage.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace gv;

const codepage::CodePage& page(const char* name)
{
    const codepage::CodePage* p = codepage::find(QString::fromLatin1(name));
    // Throwing turns a missing page into a test failure that names it, where returning the null
    // pointer would crash at its first use.
    if (!p)
        throw std::runtime_error(std::string("code page not available: ") + name);
    return *p;
}

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(CodePage, EncodesAndDecodesAgainstEachCodePage)
{
    struct Case {
        const char* page;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"GBK", utf8("中文 A"), "\xD6\xD0\xCE\xC4 A"},
        {"Big5", utf8("中文 A"), "\xA4\xA4\xA4\xE5 A"},
        {"1251", utf8("Жук 1"), "\xC6\xF3\xEA 1"},
        {"1252", utf8("Café € 1"), "Caf\xE9 \x80 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const codepage::CodePage& cp = page(c.page);
        EXPECT_EQ(cp.encode(c.text), c.bytes);
        EXPECT_EQ(cp.decode(c.bytes), c.text);
        // byteLength gives the size of the full encoding without producing it.
        EXPECT_EQ(cp.byteLength(c.text), c.bytes.size());
    }
}

TEST(CodePage, EveryCharacterItHoldsRoundTripsInAtMostTwoBytes)
{
    for (const char* name : {"GBK", "Big5", "1251", "1252"}) {
        SCOPED_TRACE(name);
        const codepage::CodePage& cp = page(name);
        int held = 0;
        for (char32_t u = 1; u < 0x10000; ++u) {
            // U+D800..U+DFFF are surrogate halves, not characters on their own, so they are
            // skipped.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const QString c(QChar(static_cast<char16_t>(u)));
            if (!cp.fits(c))
                continue;
            ++held;
            const QByteArray b = cp.encode(c);
            ASSERT_TRUE(b.size() == 1 || b.size() == 2) << "U+" << std::hex << unsigned(u);
            ASSERT_EQ(cp.decode(b), c) << "U+" << std::hex << unsigned(u);
        }
        // Single-byte pages hold at most 256 characters; the Chinese ones thousands.
        if (cp.number() == 1251 || cp.number() == 1252)
            EXPECT_LE(held, 255);
        else
            EXPECT_GT(held, 10000);
    }
}

TEST(CodePage, CutsKeepWholeCharacters)
{
    struct Case {
        const char* page;
        QString text;
        int maxBytes;
        QByteArray bytes;
    };
    // For "a中文" with a limit of 2, the first Chinese character needs two bytes after 'a', three in
    // all, so only "a" is written; a limit of 4 stops after one character for the same reason. In
    // 1252 the emoji does not fit and becomes a single '?'.
    const Case cases[] = {
        {"GBK", utf8("a中文"), 2, "a"},
        {"GBK", utf8("a中文"), 3, "a\xD6\xD0"},
        {"GBK", utf8("a中文"), 4, "a\xD6\xD0"},
        {"GBK", utf8("a中文"), 5, "a\xD6\xD0\xCE\xC4"},
        {"Big5", utf8("中文"), 3, "\xA4\xA4"},
        {"Big5", utf8("中文"), 1, ""},
        {"1251", utf8("Жук"), 2, "\xC6\xF3"},
        {"1252", utf8("é😀x"), 2, "\xE9?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.maxBytes));
        const codepage::CodePage& cp = page(c.page);
        char buf[8];
        // The '#' fill lets the test see whether encodeInto wrote beyond the n bytes it reported.
        std::fill(std::begin(buf), std::end(buf), '#');
        const qsizetype n = cp.encodeInto(c.text, buf, c.maxBytes);
        EXPECT_EQ(QByteArray(buf, n), c.bytes);
        EXPECT_EQ(buf[n], '#') << "wrote past the cut";
        EXPECT_EQ(cp.encode(c.text, c.maxBytes), c.bytes);
        // fitted returns the text that survives the cut, which is the decoding of the cut bytes.
        EXPECT_EQ(cp.fitted(c.text, c.maxBytes), cp.decode(c.bytes));
    }
}

TEST(CodePage, FitsTellsWhatTheCodePageCanHold)
{
    struct Case {
        const char* page;
        QString text;
        QString misfits;  // empty: fits
    };
    // misfits lists each unfit character once, in order of first appearance: "Жук Жук" yields
    // "Жук" and "张😀伟😀" yields one 😀. U+0081 does not fit 1252 even though it is below U+0100.
    const Case cases[] = {
        {"GBK", utf8("张伟 简体 Ωж"), {}},
        {"GBK", utf8("张😀伟😀"), utf8("😀")},
        {"Big5", utf8("臺灣 中文"), {}},
        {"Big5", utf8("简体"), utf8("简")},
        {"1251", utf8("Жук Abc"), {}},
        {"1251", utf8("Жук 中"), utf8("中")},
        {"1252", utf8("Café “q” €"), {}},
        {"1252", utf8("Жук Жук"), utf8("Жук")},
        {"1252", QString(QChar(0x81)), QString(QChar(0x81))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.text.toStdString());
        const codepage::CodePage& cp = page(c.page);
        EXPECT_EQ(cp.fits(c.text), c.misfits.isEmpty());
        EXPECT_EQ(cp.misfits(c.text), c.misfits);
        if (!c.misfits.isEmpty())
            EXPECT_TRUE(cp.encode(c.text).contains('?'));
    }
}

TEST(CodePage, UndefinedBytesReadAsReplacementCharacters)
{
    const codepage::CodePage& gbk = page("GBK");
    // A lead byte at the end, a lead byte before a byte that cannot follow it, and 0xFF.
    EXPECT_EQ(gbk.decode("A\xD6"), utf8("A\uFFFD"));
    EXPECT_EQ(gbk.decode("\xD6 B"), utf8("\uFFFD B"));
    EXPECT_EQ(gbk.decode("\xFF"), utf8("\uFFFD"));
    // They are not written back as if they were characters.
    EXPECT_EQ(gbk.encode(gbk.decode("A\xFF")), "A?");
}

TEST(CodePage, NamesNumbersAndLanguageDrivers)
{
    struct Case {
        const char* name;
        int number;
        std::uint8_t driver;
        std::vector<const char*> aliases;
        std::vector<std::uint8_t> otherDrivers;
    };
    const Case cases[] = {
        {"1252", 1252, 0x57, {"Windows-1252", "cp1252", " 1252 "}, {0x03, 0x58}},
        {"GBK", 936, 0x7A, {"gbk", "936", "CP936"}, {0x4D}},
        {"Big5", 950, 0x78, {"BIG5", "950", "cp950"}, {0x4F}},
        {"1251", 1251, 0xC9, {"windows-1251", "CP1251"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const codepage::CodePage& cp = page(c.name);
        EXPECT_EQ(cp.number(), c.number);
        EXPECT_EQ(cp.languageDriver(), c.driver);
        EXPECT_EQ(codepage::byLanguageDriver(c.driver), &cp);
        for (std::uint8_t d : c.otherDrivers)
            EXPECT_EQ(codepage::byLanguageDriver(d), &cp);
        for (const char* alias : c.aliases)
            EXPECT_EQ(codepage::find(QString::fromLatin1(alias)), &cp) << alias;
    }
    EXPECT_EQ(codepage::byLanguageDriver(0x00), nullptr);
    EXPECT_EQ(codepage::byLanguageDriver(0x01), nullptr);
    // UTF-8 and an empty name find no code page.
    EXPECT_EQ(codepage::find(u"UTF-8"), nullptr);
    EXPECT_EQ(codepage::find(u""), nullptr);
}

TEST(CodePage, SettingChoosesTheInstallationsCodePage)
{
    // The guard puts back the current code page when the test ends, since every case here changes
    // it.
    const test::ScopedCodePage restore(u"1252");
    test::TempDir dir;
    struct Case {
        const char* ini;
        bool ok;
        int number;
    };
    // Section, key and value match regardless of case and surrounding blanks. A missing or empty
    // CodePage falls back to 1252, and an unknown name also falls back to 1252 but returns false
    // with the name in the error.
    const Case cases[] = {
        {"[Main]\r\nCodePage=GBK\r\n", true, 936},
        {"[main]\r\ncodepage = big5 \r\n", true, 950},
        {"[Main]\r\nCodePage=1251\r\n", true, 1251},
        {"[Main]\r\nLMultiLanguage=1\r\n", true, 1252},
        {"[Main]\r\nCodePage=\r\n", true, 1252},
        {"[Main]\r\nCodePage=Klingon\r\n", false, 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Switching to 1251 before each case proves that the cases expecting 1252 actually set it,
        // rather than leaving the page as it was.
        codepage::setCurrent(page("1251"));  // something else was current before
        QString error;
        EXPECT_EQ(codepage::applySetting(dir.write("Tavrin.ini", c.ini), &error), c.ok);
        EXPECT_EQ(codepage::current().number(), c.number);
        EXPECT_EQ(error.contains(QStringLiteral("Klingon")), !c.ok) << error.toStdString();
    }
    // A missing ini file is not an error and selects 1252.
    EXPECT_TRUE(codepage::applySetting(dir.file("missing.ini")));
    EXPECT_EQ(codepage::current().number(), 1252);
}

}  // namespace
