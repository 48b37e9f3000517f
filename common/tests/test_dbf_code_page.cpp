/*
 * Checks that a table records the code page it was written in. At creation the header's language
 * driver byte names the installation's code page, and text is encoded in that page. A later reader
 * decodes with the file's own byte, not its own installation setting. Field widths count encoded
 * bytes, and an over-long value is cut before a character that would not fit. A file whose driver
 * byte is zero is read in whatever page the installation has at open time. ScopedCodePage sets the
 * installation page for the life of its scope, so each create and open sits in a block that fixes
 * its page.
 */
#include "common/CodePage.h"
#include "common/Dbf.h"
#include "testsupport/ScopedCodePage.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace gv::dbf;
using gv::test::ScopedCodePage;

// Record length is 1 deletion flag + 8 + 10 = 19 bytes; the memo field holds only a pointer into
// the memo file.
const std::vector<Field> kFields = {
    {QStringLiteral("NAME"), FieldType::Character, 8, 0},
    {QStringLiteral("NOTE"), FieldType::Memo, 10, 0},
};

struct PageCase {
    const char* page;
    // The header's language driver byte the table is expected to write for this page; the pairs
    // are taken as the test states them.
    std::uint8_t driver;
    QString text;
    QByteArray bytes;  // of text in the code page
};

const PageCase kPages[] = {
    {"1252", 0x57, QString::fromUtf8("Zoë"), "Zo\xEB"},
    {"GBK", 0x7A, QString::fromUtf8("张伟"), "\xD5\xC5\xCE\xB0"},
    {"Big5", 0x78, QString::fromUtf8("中文"), "\xA4\xA4\xA4\xE5"},
    {"1251", 0xC9, QString::fromUtf8("Иван"), "\xC8\xE2\xE0\xED"},
};

class DbfCodePage : public ::testing::Test {
protected:
    gv::test::TempDir dir;
    QString path = dir.file(QStringLiteral("T.DBF"));

    QByteArray bytes() const { return dir.read(QStringLiteral("T.DBF")); }
    // A 32-byte file header, two 32-byte field descriptors and one terminator byte: 97. Record
    // data starts one byte further on, after the deletion flag.
    static constexpr int kHeaderLength = 32 + 2 * 32 + 1;
};

TEST_F(DbfCodePage, HeaderNamesTheCodePageAndTheReaderUsesIt)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.page);
        {
            const ScopedCodePage cp(QString::fromLatin1(c.page));
            Table t = Table::create(path, kFields);
            t.append({c.text, c.text});
            EXPECT_EQ(t.languageDriver(), c.driver);
        }
        const QByteArray b = bytes();
        // Byte 29 of a dBASE header is the language driver.
        EXPECT_EQ(static_cast<std::uint8_t>(b[29]), c.driver);
        // A character field is space-padded to its width, so the expected bytes are padded to 8.
        EXPECT_EQ(b.mid(kHeaderLength + 1, 8), c.bytes.leftJustified(8, ' '));

        // Another installation's code page does not change what the file says.
        const ScopedCodePage other(c.driver == 0xC9 ? u"GBK" : u"1251");
        // Opened while a different installation page is active, so decoding correctly can only
        // come from the header.
        const Table t = Table::open(path);
        EXPECT_EQ(t.codePage().languageDriver(), c.driver);
        EXPECT_EQ(t.read(0).values, (QStringList{c.text, c.text}));
    }
}

TEST_F(DbfCodePage, WidthsCountBytesAndACutKeepsWholeCharacters)
{
    const ScopedCodePage cp(u"GBK");
    {
        Table t = Table::create(path, kFields);
        t.append({QString::fromUtf8("a张伟伟伟"), {}});  // 9 bytes for 8
        t.append({QString::fromUtf8("张伟伟伟X"), {}});  // 9 bytes for 8
    }
    const QByteArray b = bytes();
    // "a" plus three two-byte characters is 7 bytes; the fourth character would need bytes 8 and
    // 9, so it is dropped and the last byte is a space.
    EXPECT_EQ(b.mid(kHeaderLength + 1, 8), QByteArray("a\xD5\xC5\xCE\xB0\xCE\xB0 "));
    // The second record starts 19 bytes after the first. Four characters fill exactly 8 bytes, so
    // only the X is cut and no padding is left.
    EXPECT_EQ(b.mid(kHeaderLength + 19 + 1, 8), QByteArray("\xD5\xC5\xCE\xB0\xCE\xB0\xCE\xB0"));
    const Table t = Table::open(path);
    EXPECT_EQ(t.read(0).values[0], QString::fromUtf8("a张伟伟"));
    EXPECT_EQ(t.read(1).values[0], QString::fromUtf8("张伟伟伟"));
}

TEST_F(DbfCodePage, UnmarkedFileReadsInTheInstallationsCodePage)
{
    {
        const ScopedCodePage cp(u"GBK");
        Table::create(path, kFields).append({QString::fromUtf8("张伟"), {}});
    }
    QByteArray b = bytes();
    // A zero driver byte leaves the file unmarked, so the reader must fall back to the
    // installation's page.
    b[29] = '\0';
    dir.write(QStringLiteral("T.DBF"), b);
    {
        const ScopedCodePage cp(u"GBK");
        EXPECT_EQ(Table::open(path).value(0, QStringLiteral("NAME")), QString::fromUtf8("张伟"));
    }
    const ScopedCodePage cp(u"1251");
    // Under 1251 the unmarked file reports that page, and its driver byte stays 0 rather than
    // being filled in.
    EXPECT_EQ(Table::open(path).codePage().number(), 1251);
    EXPECT_EQ(Table::open(path).languageDriver(), 0);
}

}  // namespace
