/*
 * Tests the cell codec and the table file reader and writer. decodeCell turns a fixed-width cell
 * into text: trailing blanks and NULs are dropped, leading blanks are kept, and bytes that are not
 * valid UTF-8 are read as Windows-1252. encodeCell pads or cuts to the width without splitting a
 * character. readLanguageTable returns the rows that are not deleted, in file order, and throws
 * DbfError on anything that is not a language table.
 */
#include "common/Dbf.h"
#include "language/LanguageTable.h"
#include "LanguageFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

using namespace gv::lang;

namespace {

// 中文 是/否 后门 — UTF-8 bytes include 0x90, which Windows-1252 leaves undefined.
const QString Chinese = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 \xE6\x98\xAF/\xE5\x90\xA6 \xE5\x90\x8E\xE9\x97\xA8");

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

class DecodeCell : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCell, Decodes)
{
    EXPECT_EQ(decodeCell(GetParam().bytes), GetParam().expected);
}

// The case name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeCell,
    ::testing::Values(
        DecodeCase{"Ascii", "Close     ", "Close"},
        DecodeCase{"NulPadding", QByteArray("Open\0\0", 6), "Open"},
        DecodeCase{"LeadingBlanksKept", "  Open  ", "  Open"},
        DecodeCase{"Utf8", Chinese.toUtf8(), Chinese},
        DecodeCase{"CutSequenceDropped", QByteArray("\xE4\xB8\xAD\xE6\x96"), QString::fromUtf8("\xE4\xB8\xAD")},
        DecodeCase{"Windows1252Fallback", "Caf\xE9 \x80", QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC")},
        DecodeCase{"Empty", "      ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeCell, PadsAndCutsOnCharacterBoundary)
{
    // The default width is 60 bytes. 21 characters of 3 bytes need 63, so 20 (60 bytes) are kept.
    EXPECT_EQ(encodeCell("OK", 5), QByteArray("OK   "));
    // 21 three-byte characters do not fit in 60 bytes: 20 are kept, none split.
    const QString longText(21, QChar(0x4E2D));
    const QByteArray cell = encodeCell(longText);
    ASSERT_EQ(cell.size(), 60);
    EXPECT_EQ(decodeCell(cell), QString(20, QChar(0x4E2D)));
    // A cut that would leave one byte of a two-byte character leaves a blank.
    EXPECT_EQ(encodeCell(QString::fromUtf8("ab\xC3\xA9"), 3), QByteArray("ab "));
}

TEST(LanguageTableFile, RoundTripKeepsUtf8AndOrder)
{
    test::ProgramFolder folder;
    const std::vector<LanguageRow> rows = {
        {"Close", Chinese, "m2", "m3"},
        {"Open", "", "", ""},
        {"Door", QString::fromUtf8("\xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C"), "", ""},  // Cyrillic
    };
    const QString file = folder.writeTable("LTEST", rows);
    const std::vector<LanguageRow> back = readLanguageTable(file);
    ASSERT_EQ(back.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back[i].tagId, rows[i].tagId);
        EXPECT_EQ(back[i].msg01, rows[i].msg01);
        EXPECT_EQ(back[i].msg02, rows[i].msg02);
        EXPECT_EQ(back[i].msg03, rows[i].msg03);
    }
    // Other readers see the four 60-character columns of the table layout.
    const gv::dbf::Table t = gv::dbf::Table::open(file);
    ASSERT_EQ(t.fields().size(), 4u);
    for (const auto& f : t.fields()) {
        EXPECT_EQ(f.type, gv::dbf::FieldType::Character);
        EXPECT_EQ(f.width, 60);
    }
    EXPECT_EQ(t.value(0, "TAG_ID"), "Close");
}

TEST(LanguageTableFile, SkipsDeletedRowsAndAcceptsMissingReservedColumns)
{
    test::ProgramFolder folder;
    const QString file = folder.table("LSHORT");
    {
        // A two-column table, which is allowed. The missing MSG02 and MSG03 read back as empty
        // strings.
        auto t = gv::dbf::Table::create(file, {{"TAG_ID", gv::dbf::FieldType::Character, 60, 0},
                                               {"MSG01", gv::dbf::FieldType::Character, 60, 0}});
        t.append({"Yes", "Ja"});
        t.append({"No", "Nein"});
        // Row 0 is marked deleted, so only "No" is returned.
        t.markDeleted(0);
    }
    const auto rows = readLanguageTable(file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].tagId, "No");
    EXPECT_EQ(rows[0].msg01, "Nein");
    EXPECT_EQ(rows[0].msg02, "");
}

TEST(LanguageTableFile, RejectsWhatIsNoLanguageTable)
{
    test::ProgramFolder folder;
    const QString other = folder.table("LOTHER");
    gv::dbf::Table::create(other, {{"T_NAME", gv::dbf::FieldType::Character, 30, 0}}).close();
    const QString garbage = folder.table("LJUNK");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(700, '\x5A'));
    f.close();
    // The wrong column layout, bytes that are not a table, and a missing file all throw the same
    // DbfError.
    for (const QString& file : {other, garbage, folder.table("LMISSING")})
        EXPECT_THROW(readLanguageTable(file), gv::dbf::DbfError) << file.toStdString();
}

}  // namespace
