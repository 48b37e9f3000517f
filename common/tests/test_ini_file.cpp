/*
 * Checks the INI reader and writer. Section and key lookup ignores case and surrounding blanks,
 * integers accept a $ hex prefix, and an unparsable value falls back to the default. Writes
 * rewrite only the affected line or append in place, keeping comments, order, CRLF line ends and
 * the raw bytes of untouched lines. Values the reader would strip are quoted so they read back
 * unchanged. Each write merges with the file's current content, so separate instances on one path
 * do not lose each other's keys.
 */
#include "common/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using gv::TIniFile;
using gv::test::TempDir;

namespace {

// Includes a comment, a key with blanks around "=" and after the value, a quoted padded value, a
// hex value and a non-numeric one.
const QByteArray sample =
    "; server settings\r\n"
    "[Main]\r\n"
    "LMultiLanguage=1\r\n"
    "Save Transaction To DBF = Y \r\n"
    "Quoted=\"  padded  \"\r\n"
    "\r\n"
    "[RO2588]\r\n"
    "Port=$1F\r\n"
    "Bad=12abc\r\n";

}  // namespace

TEST(IniFile, ReadsKeysWithSpacesWithoutRegardToCase)
{
    TempDir dir;
    TIniFile ini(dir.write("Tavrin.ini", sample));
    // Section and key match ignoring case, and blanks are trimmed from key and value.
    EXPECT_EQ(ini.readString("main", "save transaction to dbf", "N"), "Y");
    EXPECT_EQ(ini.readString("Main", "Quoted", ""), "  padded  ");
    EXPECT_EQ(ini.readInteger("MAIN", "LMultiLanguage", 0), 1);
    // The $ prefix marks hex: $1F is 31.
    EXPECT_EQ(ini.readInteger("RO2588", "Port", 0), 31);
    // "12abc" is not a whole number, so the default 7 is returned.
    EXPECT_EQ(ini.readInteger("RO2588", "Bad", 7), 7);
    EXPECT_EQ(ini.readString("Main", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Nowhere", "LMultiLanguage", "dflt"), "dflt");
    EXPECT_TRUE(ini.readBool("Main", "LMultiLanguage", false));
    // Keys come back in file order with the spelling the file uses.
    EXPECT_EQ(ini.readSection("Main"), (QStringList{"LMultiLanguage", "Save Transaction To DBF", "Quoted"}));
    EXPECT_EQ(ini.readSections(), (QStringList{"Main", "RO2588"}));
}

// Whatever is written reads back the same from the file, also values the
// reader would otherwise take quotes or blanks off.
TEST(IniFile, WrittenValuesReadBackFromTheFile)
{
    const struct {
        const char* value;
        const char* line;  // as the file holds it
    } cases[] = {
        {"plain", "Key=plain"},
        {"a=b; c", "Key=a=b; c"},
        {"''", "Key=\"''\""},
        {"'abc'", "Key=\"'abc'\""},
        {"\"quoted\"", "Key=\"\"quoted\"\""},
        {"\"", "Key=\""},
        {"'half", "Key='half"},
        {" padded ", "Key=\" padded \""},
        {"", "Key="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        const QString path = dir.write("Tavrin.ini", "[Main]\r\nOther=1\r\n");
        // A new key of a section, a new section, and a key that had another value.
        for (const char* section : {"Main", "New", "Other"}) {
            // A new instance for each section, and another for the read, so the value is checked
            // as stored on disk rather than cached.
            TIniFile ini(path);
            if (QByteArray(section) == "Other")
                ASSERT_TRUE(ini.writeString(section, "Key", "before"));
            ASSERT_TRUE(ini.writeString(section, "Key", c.value));
            EXPECT_EQ(TIniFile(path).readString(section, "Key", "default"), QString::fromLatin1(c.value));
        }
        // Values with leading or trailing blanks, or wrapped in a matching pair of quotes, are
        // written inside added quotes. A lone quote or "'half" has no pair and is written as is.
        EXPECT_TRUE(dir.read("Tavrin.ini").contains(QByteArray(c.line) + "\r\n"));
    }
}

TEST(IniFile, WritesKeepCommentsOrderAndLineEnds)
{
    TempDir dir;
    TIniFile ini(dir.write("GVCSSVR.INI", sample));
    ASSERT_TRUE(ini.writeString("MAIN", "lmultilanguage", "0"));  // existing key keeps its spelling
    // The new key goes after Quoted, before the blank line that separates sections.
    ASSERT_TRUE(ini.writeString("Main", "New Key", "v"));          // after the section's last key
    ASSERT_TRUE(ini.writeInteger("Language", "LFontSize", 8));     // new section at the end
    const QByteArray expected =
        "; server settings\r\n"
        "[Main]\r\n"
        "LMultiLanguage=0\r\n"
        "Save Transaction To DBF = Y \r\n"
        "Quoted=\"  padded  \"\r\n"
        "New Key=v\r\n"
        "\r\n"
        "[RO2588]\r\n"
        "Port=$1F\r\n"
        "Bad=12abc\r\n"
        "\r\n"
        "[Language]\r\n"
        "LFontSize=8\r\n";
    EXPECT_EQ(dir.read("GVCSSVR.INI"), expected);
}

TEST(IniFile, ReadWriteCreatesTheFileWithEveryKey)
{
    TempDir dir;
    TIniFile ini(dir.file("Tavrin.ini"));
    EXPECT_EQ(ini.readWriteString("Language", "LLanguage", "LChinese"), "LChinese");
    EXPECT_EQ(ini.readWriteInteger("Language", "LFontSize", 8), 8);
    // Reading a missing key writes the default, creating the file and the section on first use.
    EXPECT_EQ(dir.read("Tavrin.ini"), QByteArray("[Language]\r\nLLanguage=LChinese\r\nLFontSize=8\r\n"));
}

TEST(IniFile, SeesChangesMadeByAnotherInstance)
{
    TempDir dir;
    const QString path = dir.write("Tavrin.ini", sample);
    TIniFile first(path);
    TIniFile second(path);
    EXPECT_EQ(first.readString("Main", "LMultiLanguage", ""), "1");
    ASSERT_TRUE(second.writeString("Main", "Bus1", "/dev/ttyS0"));
    // Written after second's change, so first's write must merge with the file as it is now.
    ASSERT_TRUE(first.writeString("Main", "Bus2", "/dev/ttyS1"));  // must not drop Bus1
    TIniFile third(path);
    EXPECT_EQ(third.readString("Main", "Bus1", ""), "/dev/ttyS0");
    EXPECT_EQ(third.readString("Main", "Bus2", ""), "/dev/ttyS1");
    // first reads Bus1 too, so its reads are not served from a stale copy.
    EXPECT_EQ(first.readString("Main", "Bus1", ""), "/dev/ttyS0");
}

TEST(IniFile, DeleteKeyAndEraseSection)
{
    TempDir dir;
    TIniFile ini(dir.write("a.ini", sample));
    ASSERT_TRUE(ini.deleteKey("Main", "Quoted"));
    ASSERT_TRUE(ini.eraseSection("RO2588"));
    EXPECT_FALSE(ini.valueExists("Main", "Quoted"));
    EXPECT_FALSE(ini.sectionExists("RO2588"));
    EXPECT_TRUE(ini.valueExists("Main", "LMultiLanguage"));
}

TEST(IniFile, UnwritableFileReportsFailure)
{
    TempDir dir;
    TIniFile ini(dir.file("no/such/folder/x.ini"));
    EXPECT_FALSE(ini.writeString("Main", "K", "V"));
    // After the failed write, the key reads as its default.
    EXPECT_EQ(ini.readString("Main", "K", "d"), "d");
}

TEST(IniFile, LinesNotWrittenKeepTheirBytes)
{
    TempDir dir;
    // 0x81 has no character in Windows-1252; 0xE9 is é.
    const QByteArray original = "; caf\xE9 \x81 note\r\n[Main]\r\nName=Ren\xE9\x81\r\n";
    TIniFile ini(dir.write("a.ini", original));
    ASSERT_TRUE(ini.writeString("Main", "Bus1", "1"));
    // The untouched lines keep their original bytes, and the new key is appended after the
    // section's last line.
    EXPECT_EQ(dir.read("a.ini"), original + "Bus1=1\r\n");
}
