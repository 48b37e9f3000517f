/*
 * Feeds deliberately damaged copies of one small valid table to the reader and checks each either
 * is refused with a recognisable message or opens and yields only the records actually present.
 * Each case mutates the bytes of a freshly written table and is tried both through a file and
 * straight from memory, so both entry points must agree. A second test covers a missing table file
 * and memo pointers that are out of range, non-numeric, or have no memo file.
 */
#include "common/Dbf.h"

#include "testsupport/TempDir.h"

#include <QFile>

#include <cctype>
#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace gv::dbf;

// Three records of fields A C(4) and N N(3); header 97 bytes, records 8.
QByteArray validTable(const gv::test::TempDir& dir)
{
    const QString path = dir.file(QStringLiteral("good.dbf"));
    {
        Table t = Table::create(path, {{QStringLiteral("A"), FieldType::Character, 4, 0},
                                       {QStringLiteral("N"), FieldType::Numeric, 3, 0}});
        for (const char* v : {"1", "2", "3"})
            t.append({QString::fromLatin1(v), QString::fromLatin1(v)});
    }
    return dir.read(QStringLiteral("good.dbf"));
}

// Takes the array by value, so each case mutates its own copy.
QByteArray withByte(QByteArray b, int at, char v)
{
    b[at] = v;
    return b;
}

// readable is checked only when error is null, that is, when the table is expected to open.
struct Case {
    const char* name;
    std::function<QByteArray(QByteArray)> mutate;
    const char* error;        // expected in the message; nullptr: opens
    std::uint32_t readable;   // records present when it opens
};

// Offsets follow the dBASE layout: bytes 4–7 record count, 8–9 header length and 10 record length,
// all little-endian; descriptors start at 32 and 64, with the type at +11 and the width at +16.
// For example, header length 0 + 1×256 = 256 exceeds the 122-byte file, and 32 + 32 + 16 = 80
// leaves no room for the second descriptor.
const Case kCases[] = {
    {"valid", [](QByteArray b) { return b; }, nullptr, 3},
    {"empty file", [](QByteArray) { return QByteArray(); }, "truncated header", 0},
    {"cut in the first 32", [](QByteArray b) { return b.left(20); }, "truncated header", 0},
    {"cut in the descriptors", [](QByteArray b) { return b.left(50); }, "past the end", 0},
    {"wrong version", [](QByteArray b) { return withByte(b, 0, 0x30); }, "unsupported version byte 0x30", 0},
    {"header length too small", [](QByteArray b) { return withByte(b, 8, 40); }, "too small", 0},
    {"header length past the end", [](QByteArray b) { return withByte(withByte(b, 8, 0), 9, 1); }, "past the end", 0},
    {"descriptor past the header", [](QByteArray b) { return withByte(b, 8, 32 + 32 + 16); }, "past the header", 0},
    {"no terminator", [](QByteArray b) { return withByte(b, 96, ' '); }, "past the header", 0},
    {"record length too long", [](QByteArray b) { return withByte(b, 10, 9); }, "record length 9", 0},
    {"record length zero", [](QByteArray b) { return withByte(b, 10, 0); }, "record length 0", 0},
    {"unknown field type", [](QByteArray b) { return withByte(b, 32 + 11, 'X'); }, "unsupported type", 0},
    {"zero width", [](QByteArray b) { return withByte(b, 32 + 16, 0); }, "invalid width", 0},
    {"date not 8 wide", [](QByteArray b) { return withByte(b, 64 + 11, 'D'); }, "invalid width", 0},
    {"nameless field", [](QByteArray b) { return withByte(b, 32, 0); }, "no name", 0},
    {"memo without memo file", [](QByteArray b) { return withByte(withByte(withByte(b, 64 + 11, 'M'), 64 + 16, 10), 10, 15); }, "missing", 0},
    {"short last record", [](QByteArray b) { return b.left(b.size() - 4); }, nullptr, 2},
    {"no end marker", [](QByteArray b) { return b.left(b.size() - 1); }, nullptr, 3},
    {"count past the data", [](QByteArray b) { return withByte(withByte(b, 4, '\xFF'), 7, '\xFF'); }, nullptr, 3},
    {"count below the data", [](QByteArray b) { return withByte(b, 4, 1); }, nullptr, 1},
    {"only the header", [](QByteArray b) { return b.left(97); }, nullptr, 0},
};

class DbfMalformed : public ::testing::TestWithParam<Case> {};

// The valid file is 97 + 3×8 + 1 end marker = 122 bytes. Cutting 4 bytes leaves the third record 3
// bytes short, so 2 are readable. A count of 0xFF…FF or 1 is limited to the records the data
// holds, or to the count when it is lower.
TEST_P(DbfMalformed, RefusesClearlyOrReadsWhatIsThere)
{
    const Case& c = GetParam();
    gv::test::TempDir dir;
    const QByteArray bytes = c.mutate(validTable(dir));
    const QString path = dir.write(QStringLiteral("case.dbf"), bytes);

    // The same mutated bytes go through both Table::open and Table::openBytes, so each check runs
    // once per path.
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "file" : "bytes");
        try {
            const Table t = fromFile ? Table::open(path) : Table::openBytes(bytes);
            ASSERT_EQ(c.error, nullptr) << "opened a table it should refuse";
            ASSERT_EQ(t.recordCount(), c.readable);
            for (std::uint32_t i = 0; i < t.recordCount(); ++i)
                EXPECT_EQ(t.read(i).values.first(), QString::number(i + 1));
            // Reading one past the last readable record must throw, not return garbage from the
            // cut data.
            EXPECT_THROW(t.read(t.recordCount()), DbfError);
        } catch (const DbfError& e) {
            ASSERT_NE(c.error, nullptr) << "unexpected error: " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.what();
        }
    }
}

// Turns each case name into a parameter name, replacing anything not alphanumeric with an
// underscore, since gtest accepts only those characters.
INSTANTIATE_TEST_SUITE_P(Cases, DbfMalformed, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

TEST(DbfMalformedFiles, MissingFilesAndBrokenMemos)
{
    gv::test::TempDir dir;
    EXPECT_THROW(Table::open(dir.file(QStringLiteral("none.dbf"))), DbfError);

    const QString path = dir.file(QStringLiteral("m.dbf"));
    {
        Table t = Table::create(path, {{QStringLiteral("M"), FieldType::Memo, 10, 0}});
        t.append({QStringLiteral("text")});
    }
    QByteArray bytes = dir.read(QStringLiteral("m.dbf"));
    const QByteArray memo = dir.read(QStringLiteral("m.dbt"));
    EXPECT_EQ(Table::openBytes(bytes, memo).read(0).values.first(), QStringLiteral("text"));
    // Without the memo bytes, a table with a memo field is refused at open time, not on first
    // read.
    EXPECT_THROW(Table::openBytes(bytes), DbfError);

    // One 32-byte descriptor plus the terminator gives a 65-byte header; one more byte skips the
    // deletion flag, landing on the 10-byte memo pointer.
    const int rec = 32 + 32 + 1 + 1;
    // A block number beyond the memo data must throw when read.
    bytes.replace(rec, 10, "      9999");
    EXPECT_THROW(Table::openBytes(bytes, memo).read(0), DbfError);
    // A pointer that does not parse as a number must also throw on read.
    bytes.replace(rec, 10, "      12x4");
    EXPECT_THROW(Table::openBytes(bytes, memo).read(0), DbfError);

    QFile::remove(dir.file(QStringLiteral("m.dbt")));
    try {
        // The table file still exists, but its memo file has been removed.
        Table::open(path);
        ADD_FAILURE() << "opened a memo table without its memo file";
    } catch (const DbfError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("missing"))) << e.what();
    }
}

}  // namespace
