/*
 * Tests the dBase table reader and writer: Table::create and Table::open, append, update,
 * setValue, markDeleted, pack and zap, with memo text kept in a separate .DBT file. Appended rows
 * are buffered and reach the file on flush, close, destruction, or when the buffer spills. Several
 * tests open a second Table on the same file to see only what is on disk. Other tests check the
 * exact header and record bytes, the values and fields refused with DbfError, the narrower
 * DbfFormatError for damaged files, and recovery after a flush fails part-way.
 */
#include "common/Dbf.h"

#include "testsupport/FakeClock.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace gv::dbf;

const std::vector<Field> kAllTypes = {
    {QStringLiteral("name"), FieldType::Character, 10, 0},
    {QStringLiteral("AMOUNT"), FieldType::Numeric, 8, 2},
    {QStringLiteral("COUNT"), FieldType::Numeric, 5, 0},
    {QStringLiteral("DAY"), FieldType::Date, 10, 0},  // width fixed to 8
    {QStringLiteral("OK"), FieldType::Logical, 1, 0},
    {QStringLiteral("NOTE"), FieldType::Memo, 10, 0},
};

class DbfTest : public ::testing::Test {
protected:
    gv::test::TempDir dir;
    // Each test gets its own temporary directory, so T.DBF and T.DBT never carry over between
    // tests.
    QString path = dir.file(QStringLiteral("T.DBF"));

    QByteArray bytes() const { return dir.read(QStringLiteral("T.DBF")); }
};

TEST_F(DbfTest, RoundTripsEveryFieldType)
{
    struct Case {
        const char* name;
        QStringList in;
        QStringList out;
    };
    const QString longMemo = QString(1500, QLatin1Char('m')) + QString::fromUtf8("€nd");
    // Values come back normalised. Numbers are formatted to the field's decimals ("12.5" becomes
    // "12.50", "-0.001" becomes "0.00"). Character values are cut to width, with trailing blanks
    // dropped and leading ones kept. Logicals read as T, F or empty, and text outside 1252 turns
    // into '?'. A row shorter than the field list, like the last one, stores empty values in the
    // remaining fields.
    const Case cases[] = {
        {"plain", {"Smith", "12.5", "42", "20040309", "T", "short memo"},
         {"Smith", "12.50", "42", "20040309", "T", "short memo"}},
        {"cut to width", {"abcdefghijKLM", "-3.14159", "+007", "", "n", longMemo},
         {"abcdefghij", "-3.14", "7", "", "F", longMemo}},
        {"1252 text", {QString::fromUtf8("é ß € “q”"), "-0.001", "-0", "19991231", "?", QString::fromUtf8("Grüße\r\nΩ")},
         {QString::fromUtf8("é ß € “q”"), "0.00", "0", "19991231", "", QString::fromUtf8("Grüße\r\n?")}},
        {"outside 1252", {QString::fromUtf8("Ωmega  "), "", "", "", "", ""}, {QString::fromUtf8("?mega"), "", "", "", "", ""}},
        {"leading blanks kept", {"  x", "99999.99", "-9999"}, {"  x", "99999.99", "-9999", "", "", ""}},
    };
    {
        Table t = Table::create(path, kAllTypes);
        for (const Case& c : cases)
            t.append(c.in);
        // Buffered rows read back before they reach the disk.
        EXPECT_EQ(t.read(0).values, cases[0].out);
    }
    const Table t = Table::open(path);
    ASSERT_EQ(t.recordCount(), std::size(cases));
    // Field names are stored in upper case, so "name" reads back as "NAME".
    EXPECT_EQ(t.fields()[0].name, QStringLiteral("NAME"));
    EXPECT_EQ(t.fields()[3].width, 8);
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Row row = t.read(i);
        EXPECT_FALSE(row.deleted);
        EXPECT_EQ(row.values, cases[i].out);
    }
    // value looks up the field name without regard to case.
    EXPECT_EQ(t.value(1, QStringLiteral("amount")), QStringLiteral("-3.14"));
    // Record numbers run from 0 to recordCount - 1; one past the end throws.
    EXPECT_THROW(t.read(std::size(cases)), DbfError);
    EXPECT_THROW(t.value(0, QStringLiteral("NOPE")), DbfError);
}

TEST_F(DbfTest, HeaderBytesAreDbaseThree)
{
    gv::test::FakeClock clock(QDateTime(QDate(2004, 3, 9), QTime(8, 0)));
    const std::vector<Field> fields = {{QStringLiteral("A"), FieldType::Character, 3, 0},
                                       {QStringLiteral("N"), FieldType::Numeric, 4, 1}};
    {
        Table t = Table::create(path, fields);
        t.setClock(&clock);
        t.append({QStringLiteral("x"), QStringLiteral("1")});
        t.append({QString::fromUtf8("é"), QStringLiteral("-2.26")});
    }
    const QByteArray b = bytes();
    // One 32-byte file header, one 32-byte descriptor per field and the 0x0D terminator give 97; a
    // record is the deletion flag byte plus field widths 3 and 4, giving 8.
    const int headerLength = 32 + 2 * 32 + 1;
    const int recordLength = 1 + 3 + 4;
    ASSERT_EQ(b.size(), headerLength + 2 * recordLength + 1);
    EXPECT_EQ(b[0], '\x03');
    EXPECT_EQ(b.mid(1, 3), QByteArray("\x68\x03\x09"));  // 2004-03-09
    // Bytes 4..7 hold the record count 2, and bytes 8..9 and 10..11 hold the header length 97 and
    // the record length 8, all little-endian.
    EXPECT_EQ(b.mid(4, 4), QByteArray("\x02\0\0\0", 4));
    EXPECT_EQ(b.mid(8, 2), QByteArray("\x61\0", 2));
    EXPECT_EQ(b.mid(10, 2), QByteArray("\x08\0", 2));
    EXPECT_EQ(b[28], '\0');    // no production index
    EXPECT_EQ(b[29], '\x57');  // code page 1252
    // A descriptor starts with the name padded with zeros to 11 bytes, then the type letter; the
    // width sits at offset 16 and the decimals at 17.
    EXPECT_EQ(b.mid(32, 12), QByteArray("A\0\0\0\0\0\0\0\0\0\0C", 12));
    EXPECT_EQ(b[32 + 16], '\x03');
    EXPECT_EQ(b.mid(64 + 11, 1), "N");
    EXPECT_EQ(b[64 + 16], '\x04');
    EXPECT_EQ(b[64 + 17], '\x01');
    EXPECT_EQ(b[headerLength - 1], '\x0D');
    // Each record begins with a blank for "not deleted". Character values are left-aligned and
    // numbers right-aligned, with -2.26 rounded to -2.3 for one decimal.
    EXPECT_EQ(b.mid(headerLength, 2 * recordLength), QByteArray(" x   1.0 \xE9  -2.3"));
    EXPECT_EQ(b.back(), '\x1A');

    Table::create(path, kAllTypes).close();
    // A table with a memo field gets the version byte 0x83 instead of 0x03 and a .DBT file beside
    // it, and removeTable deletes both.
    EXPECT_EQ(bytes()[0], '\x83');
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("T.DBT"))));
    removeTable(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("T.DBT"))));
}

TEST_F(DbfTest, RefusesValuesAndFieldsItCannotStore)
{
    struct ValueCase {
        const char* name;
        int field;
        const char* value;
    };
    // Each case leaves all other fields empty, so only the named value can be at fault.
    const ValueCase values[] = {
        {"not a number", 1, "12a"},      {"too wide", 2, "123456"},     {"two dots", 1, "1.2.3"},
        {"no such day", 3, "20040230"},  {"dashed date", 3, "2004-03-09"}, {"logical word", 4, "yes"},
    };
    Table t = Table::create(path, kAllTypes);
    for (const ValueCase& c : values) {
        SCOPED_TRACE(c.name);
        QStringList row(6);
        row[c.field] = QString::fromLatin1(c.value);
        EXPECT_THROW(t.append(row), DbfError);
    }
    EXPECT_THROW(t.append(QStringList(7)), DbfError);
    // The throw comes before anything is stored, so the count stays 0.
    EXPECT_EQ(t.recordCount(), 0u);  // a refused row leaves nothing behind

    // In order: no fields, a name over 10 characters, a name starting with a digit, two names
    // differing only in case, width 0, character width 255, numeric width 21, and 3 decimals in a
    // numeric field of width 4.
    const std::vector<std::vector<Field>> badFields = {
        {},
        {{QStringLiteral("NAMETOOLONG"), FieldType::Character, 5, 0}},
        {{QStringLiteral("1ST"), FieldType::Character, 5, 0}},
        {{QStringLiteral("A"), FieldType::Character, 5, 0}, {QStringLiteral("a"), FieldType::Character, 5, 0}},
        {{QStringLiteral("A"), FieldType::Character, 0, 0}},
        {{QStringLiteral("A"), FieldType::Character, 255, 0}},
        {{QStringLiteral("A"), FieldType::Numeric, 21, 0}},
        {{QStringLiteral("A"), FieldType::Numeric, 4, 3}},
    };
    for (std::size_t i = 0; i < badFields.size(); ++i)
        EXPECT_THROW(Table::create(dir.file(QStringLiteral("B.DBF")), badFields[i]), DbfError) << "case " << i;
}

TEST_F(DbfTest, DeleteMarkPackAndZap)
{
    Table t = Table::create(path, kAllTypes);
    for (int i = 0; i < 5; ++i)
        t.append({QStringLiteral("row%1").arg(i), QString::number(i), {}, {}, {}, QStringLiteral("memo%1").arg(i)});
    t.markDeleted(1);
    t.markDeleted(3);
    t.markDeleted(4);
    // Passing false clears the mark again, so row 4 survives the pack.
    t.markDeleted(4, false);
    EXPECT_TRUE(t.read(1).deleted);
    EXPECT_TRUE(t.isDeleted(3));
    EXPECT_FALSE(t.isDeleted(4));
    EXPECT_EQ(t.recordCount(), 5u);

    t.pack();
    ASSERT_EQ(t.recordCount(), 3u);
    const QStringList expected = {"row0", "row2", "row4"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.value(i, QStringLiteral("NAME")), expected[static_cast<qsizetype>(i)]);
        EXPECT_FALSE(t.isDeleted(i));
    }
    // Memos follow their rows through pack: row 2 is now the former row 4 and still reads memo4.
    EXPECT_EQ(t.value(2, QStringLiteral("NOTE")), QStringLiteral("memo4"));
    t.append({QStringLiteral("after")});
    const int recordLength = t.recordLength();
    t.close();
    // A header with six field descriptors, four records (three kept by pack plus one appended) and
    // the end-of-file byte.
    EXPECT_EQ(bytes().size(), 32 + 6 * 32 + 1 + 4 * recordLength + 1);
    EXPECT_EQ(Table::open(path).value(3, QStringLiteral("NAME")), QStringLiteral("after"));

    Table z = Table::open(path, Table::Mode::ReadWrite);
    z.zap();
    EXPECT_EQ(z.recordCount(), 0u);
    z.append({QStringLiteral("fresh"), {}, {}, {}, {}, QStringLiteral("m")});
    z.close();
    const Table r = Table::open(path);
    ASSERT_EQ(r.recordCount(), 1u);
    EXPECT_EQ(r.read(0).values.first(), QStringLiteral("fresh"));
    EXPECT_EQ(r.read(0).values.last(), QStringLiteral("m"));
    // After zap and one new memo the memo file is two 512-byte blocks long, so the memos of the
    // zapped rows are not kept.
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("T.DBT"))).size(), 2 * 512);
}

TEST_F(DbfTest, UpdateAndSetValueKeepTheDeletionMark)
{
    Table t = Table::create(path, kAllTypes);
    t.append({QStringLiteral("a"), QStringLiteral("1")});
    t.append({QStringLiteral("b"), QStringLiteral("2")});
    t.markDeleted(1);
    // update replaces every value and keeps the deletion mark; a shorter list empties the
    // remaining fields, as the empty memo read back below shows.
    t.update(1, {QStringLiteral("B2"), QStringLiteral("2.5"), {}, QStringLiteral("20240229"), QStringLiteral("T")});
    t.setValue(0, QStringLiteral("note"), QStringLiteral("later"));
    t.setValue(0, QStringLiteral("COUNT"), QStringLiteral("17"));
    EXPECT_THROW(t.setValue(0, QStringLiteral("NOPE"), {}), DbfError);
    EXPECT_THROW(t.setValue(0, QStringLiteral("DAY"), QStringLiteral("x")), DbfError);
    // Row 2 does not exist, so update throws instead of appending.
    EXPECT_THROW(t.update(2, {}), DbfError);
    t.close();

    const Table r = Table::open(path);
    EXPECT_EQ(r.read(0).values, (QStringList{"a", "1.00", "17", "", "", "later"}));
    const Row b = r.read(1);
    EXPECT_TRUE(b.deleted);
    EXPECT_EQ(b.values, (QStringList{"B2", "2.50", "", "20240229", "T", ""}));
}

TEST_F(DbfTest, ReopenAndAppendKeepsOneEndMarker)
{
    const std::vector<Field> fields = {{QStringLiteral("A"), FieldType::Character, 4, 0}};
    {
        Table t = Table::create(path, fields);
        t.append({QStringLiteral("one")});
        t.append({QStringLiteral("two")});
    }
    {
        Table t = Table::open(path, Table::Mode::ReadWrite);
        t.append({QStringLiteral("thr")});
    }
    const QByteArray b = bytes();
    // Reopening for writing overwrites the old 0x1A with the new record, leaving a single end
    // marker; byte 4, the record count, is now 3.
    EXPECT_EQ(b.mid(32 + 32 + 1), QByteArray(" one  two  thr \x1A"));
    EXPECT_EQ(b[4], '\x03');
}

TEST_F(DbfTest, ReaderSeesAValidTableWhileWriterHoldsItOpen)
{
    const std::vector<Field> fields = {{QStringLiteral("A"), FieldType::Character, 100, 0}};
    Table w = Table::create(path, fields);
    w.append({QStringLiteral("first")});
    // A reader opened while the row is only in the writer's buffer sees no records.
    EXPECT_EQ(Table::open(path).recordCount(), 0u);  // buffered: not yet on disk
    w.flush();
    EXPECT_EQ(Table::open(path).recordCount(), 1u);

    // Enough rows to spill the append buffer several times without a flush.
    for (int i = 1; i < 2000; ++i)
        w.append({QStringLiteral("row %1").arg(i)});
    const Table r = Table::open(path);
    EXPECT_GT(r.recordCount(), 1u);
    // Between flushes only the spilled part of the buffer is on disk, so the reader sees more than
    // one record and fewer than 2000.
    EXPECT_LT(r.recordCount(), 2000u);
    // The header count written at each spill matches the records present, and the last visible
    // record is whole.
    EXPECT_EQ(r.headerRecordCount(), r.recordCount());
    const std::uint32_t last = r.recordCount() - 1;
    EXPECT_EQ(r.read(last).values.first(), QStringLiteral("row %1").arg(last));
    w.flush();
    EXPECT_EQ(Table::open(path).recordCount(), 2000u);
}

// A flush that fails part-way (disk full) leaves the count at what was
// written; once there is room, the same writer goes on without a gap or a
// shifted record.
TEST_F(DbfTest, AppendsGoOnWholeAfterAFlushFailedPartWay)
{
    const std::vector<Field> fields = {{QStringLiteral("A"), FieldType::Character, 100, 0}};
    Table w = Table::create(path, fields);
    constexpr int total = 2000;
    int rows = 0;
    {
        // Limiting the file size to 100 KiB makes a flush fail once the file reaches it; the limit
        // is lifted when the guard leaves scope.
        const gv::test::FileSizeLimit limit(100 * 1024);
        ASSERT_TRUE(limit.set());
        bool failed = false;
        while (!failed && rows < total) {
            try {
                w.append({QStringLiteral("row %1").arg(rows)});
            } catch (const DbfError&) {
                failed = true;  // this row stays buffered with the others
            }
            // Counted even when append threw, since the failed row stays in the buffer and is
            // written later.
            ++rows;
        }
        ASSERT_TRUE(failed);
        const std::uint32_t there = Table::open(path).recordCount();
        EXPECT_GT(there, 0u);
        // The file holds only the records written before the failure, fewer than were appended.
        EXPECT_LT(there, std::uint32_t(rows));
    }
    for (; rows < total; ++rows)
        w.append({QStringLiteral("row %1").arg(rows)});
    w.flush();
    const Table r = Table::open(path);
    ASSERT_EQ(r.recordCount(), std::uint32_t(total));
    // Every row is present once and in order, so the later flush neither skipped nor repeated the
    // records from the failed one.
    for (std::uint32_t i = 0; i < std::uint32_t(total); ++i)
        ASSERT_EQ(r.read(i).values.first(), QStringLiteral("row %1").arg(i)) << i;
}

// What cannot be opened is a DbfError; bytes that are not a table are the narrower DbfFormatError.
TEST_F(DbfTest, DamagedBytesAreAFormatErrorAndAMissingFileIsNot)
{
    EXPECT_THROW(Table::open(dir.file(QStringLiteral("none.DBF"))), DbfError);
    try {
        Table::open(dir.file(QStringLiteral("none.DBF")));
    } catch (const DbfFormatError&) {
        ADD_FAILURE() << "a missing file is not a damaged one";
    } catch (const DbfError&) {
    }
    Table::create(path, {{QStringLiteral("A"), FieldType::Character, 10, 0}}).close();
    const QByteArray whole = bytes();
    // An empty file, a header cut at 20 or 40 bytes, and 100 bytes of 'x' must all be rejected as
    // damaged.
    for (const QByteArray& damaged : {QByteArray(), whole.left(20), whole.left(40), QByteArray(100, 'x')}) {
        dir.write(QStringLiteral("D.DBF"), damaged);
        EXPECT_THROW(Table::open(dir.file(QStringLiteral("D.DBF"))), DbfFormatError) << damaged.size();
    }
}

TEST_F(DbfTest, ReadOnlyAndClosedTablesRefuseWork)
{
    Table::create(path, kAllTypes).close();
    // open without a mode is read-only, so the changes below throw.
    Table r = Table::open(path);
    EXPECT_THROW(r.append({}), DbfError);
    EXPECT_THROW(r.zap(), DbfError);
    EXPECT_THROW(r.pack(), DbfError);
    r.close();
    // After close every operation throws, while a second close does nothing.
    EXPECT_THROW(r.recordCount(), DbfError);
    r.close();  // twice is fine

    // File names match without regard to case.
    EXPECT_EQ(Table::open(dir.file(QStringLiteral("t.dbf"))).fields().size(), kAllTypes.size());
}

TEST_F(DbfTest, OpenBytesMatchesOpen)
{
    {
        Table t = Table::create(path, kAllTypes);
        t.append({QStringLiteral("x"), QStringLiteral("1.5"), {}, {}, {}, QStringLiteral("memo")});
    }
    // openBytes reads a table and its memo file from memory and must give the same values as
    // reading the files.
    const Table m = Table::openBytes(bytes(), dir.read(QStringLiteral("T.DBT")));
    EXPECT_EQ(m.read(0).values, Table::open(path).read(0).values);
    EXPECT_EQ(m.languageDriver(), kLanguageDriver1252);
}

}  // namespace
