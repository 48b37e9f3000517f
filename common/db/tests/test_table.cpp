/*
 * Exercises Table, the cursor over one schema table. The tests cover appending and posting rows,
 * walking in index or natural order, finding keys exactly or by nearest match, reading pages
 * without moving the current row, editing, cancelling and deleting, change notification, binary
 * columns, narrowed field lists, calculated fields and stored values containing SQL syntax. Each
 * test runs on each engine against tables the fixture has created. addRow appends and posts one
 * row, and walk starts at the first row and collects one column until eof. Several tests open a
 * second connection through reconnect to see what was actually committed.
 */
#include "testsupport/EngineFixture.h"

#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"

#include <algorithm>
#include <random>

namespace gv::db {
namespace {

class TableTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped())
            return;
        createMissingTables(db());
    }

    void addRow(Table& t, const std::vector<std::pair<QString, QString>>& values)
    {
        t.append();
        for (const auto& [col, v] : values)
            t.setFieldText(col, v);
        t.post();
    }

    QStringList walk(Table& t, const QString& column)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldText(column);
        return out;
    }
};

TEST_P(TableTest, WalksInIndexOrderAcrossReadAheadBatches)
{
    Table t(db(), QStringLiteral("CDEPART"));
    t.open();
    // A freshly opened table with no rows is already at eof and reports itself empty.
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.isEmpty());

    // 150 rows are added in shuffled order so that index order differs from insertion order, and,
    // as the test name expects, the walk has to cross read-ahead batch edges.
    std::vector<int> numbers(150);
    for (int i = 0; i < 150; ++i)
        numbers[static_cast<size_t>(i)] = i;
    // A fixed seed makes the shuffle the same on every run.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
    QStringList insertion;
    for (int n : numbers) {
        // Names are zero-padded to three digits, D000 to D149, so text order matches numeric
        // order.
        const QString name = QStringLiteral("D%1").arg(n, 3, 10, QLatin1Char('0'));
        addRow(t, {{QStringLiteral("T_NAME"), name}, {QStringLiteral("T_DESC"), QStringLiteral("first")}});
        insertion << name;
    }
    // Equal keys keep their insertion order.
    addRow(t, {{QStringLiteral("T_NAME"), QStringLiteral("D075")}, {QStringLiteral("T_DESC"), QStringLiteral("second")}});
    insertion << QStringLiteral("D075");

    t.setIndexName(QStringLiteral("i_ename"));  // matched without regard to case
    // The name is matched regardless of case and comes back in the schema's own spelling.
    EXPECT_EQ(t.indexName(), QStringLiteral("I_ENAME"));
    QStringList sorted = insertion;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(walk(t, QStringLiteral("T_NAME")), sorted);
    // findKey lands on the first of the two D075 rows, the one that was posted first.
    ASSERT_TRUE(t.findKey({QStringLiteral("D075")}));
    EXPECT_EQ(t.fieldText(QStringLiteral("T_DESC")), QStringLiteral("first"));
    t.next();
    EXPECT_EQ(t.fieldText(QStringLiteral("T_DESC")), QStringLiteral("second"));

    t.last();
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), QStringLiteral("D149"));
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), QStringLiteral("D149"));  // the last row stays current

    // An empty index name returns the table to natural order, which is expected to be insertion
    // order, with the later D075 at the end. The count includes both D075 rows, 150 + 1.
    t.setIndexName(QString());  // natural order
    EXPECT_EQ(walk(t, QStringLiteral("T_NAME")), insertion);
    EXPECT_EQ(t.recordCount(), 151);

    // Unknown indexes, a field list containing SQL and unknown table names all throw DbError.
    EXPECT_THROW(t.setIndexName(QStringLiteral("I_NOSUCH")), DbError);
    EXPECT_THROW(t.setIndexFieldNames({QStringLiteral("T_NAME; DROP TABLE CDEPART")}), DbError);
    EXPECT_THROW(Table(db(), QStringLiteral("CNOSUCH")), DbError);
}

TEST_P(TableTest, FindKeyAndFindNearestOnAComposedIndex)
{
    Table t(db(), QStringLiteral("CLEAVECS"));
    t.open();
    // Rows are added out of order, so I_CARDNOANDDATE order is 000010 03/01, 000010 03/03, 000020
    // 03/02, 000030 03/01.
    const char* rows[][2] = {{"000020", "2004/03/02"}, {"000010", "2004/03/03"}, {"000010", "2004/03/01"},
                             {"000030", "2004/03/01"}};
    for (const auto& r : rows)
        addRow(t, {{QStringLiteral("T_CARDNO"), QLatin1String(r[0])}, {QStringLiteral("T_DATE"), QLatin1String(r[1])}});
    t.setIndexName(QStringLiteral("I_CARDNOANDDATE"));

    struct Case {
        const char* name;
        bool nearest;
        QStringList key;
        bool found;       // findKey only
        const char* card; // current row afterwards
        const char* date;
        const char* nextCard;  // after next(); nullptr: end of table
    };
    // In nearest lookups, a missing key lands on the next higher key, e.g. 000010 with 2004/03/02
    // lands on 000010 2004/03/03. A key past the end stays on the last row, so the following
    // next() reaches eof, and an empty key lands on the first row.
    const Case cases[] = {
        {"exact", false, {"000010", "2004/03/03"}, true, "000010", "2004/03/03", "000020"},
        {"exact first", false, {"000010", "2004/03/01"}, true, "000010", "2004/03/01", "000010"},
        {"leading part", false, {"000020"}, true, "000020", "2004/03/02", "000030"},
        {"missing keeps position", false, {"000010", "2004/03/02"}, false, "000020", "2004/03/02", "000030"},
        {"nearest between dates", true, {"000010", "2004/03/02"}, true, "000010", "2004/03/03", "000020"},
        {"nearest between cards", true, {"000015"}, true, "000020", "2004/03/02", "000030"},
        {"nearest equal", true, {"000030", "2004/03/01"}, true, "000030", "2004/03/01", nullptr},
        {"nearest past the end", true, {"000099"}, true, "000030", "2004/03/01", nullptr},
        {"nearest before all", true, {""}, true, "000010", "2004/03/01", "000010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from 000020, so the missing-key case can show that findKey leaves the
        // cursor where it was when nothing matches.
        ASSERT_TRUE(t.findKey({QStringLiteral("000020")}));  // a known position first
        if (c.nearest)
            t.findNearest(c.key);
        else
            EXPECT_EQ(t.findKey(c.key), c.found);
        EXPECT_EQ(t.fieldText(QStringLiteral("T_CARDNO")), QLatin1String(c.card));
        EXPECT_EQ(t.fieldText(QStringLiteral("T_DATE")), QLatin1String(c.date));
        t.next();
        EXPECT_EQ(t.eof(), c.nextCard == nullptr);
        if (c.nextCard)
            EXPECT_EQ(t.fieldText(QStringLiteral("T_CARDNO")), QLatin1String(c.nextCard));
    }
    // A key with more parts than the two-column index throws.
    EXPECT_THROW(t.findKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}), DbError);
}

TEST_P(TableTest, PagesFollowTheIndexOrderAndLeaveTheCurrentRow)
{
    Table t(db(), QStringLiteral("CLEAVECS"));
    t.open();
    // Keys with a tie (equal keys keep their insertion order) across the page edges.
    const char* rows[][2] = {{"000030", "a"}, {"000010", "b"}, {"000020", "c"}, {"000010", "d"},
                             {"000050", "e"}, {"000040", "f"}, {"000020", "g"}};
    for (const auto& r : rows)
        addRow(t, {{QStringLiteral("T_CARDNO"), QLatin1String(r[0])}, {QStringLiteral("T_NAME"), QLatin1String(r[1])}});
    // Ordering by a field list instead of a named index. Ties on T_CARDNO keep insertion order,
    // which gives b d c g a f e.
    t.setIndexFieldNames({QStringLiteral("T_CARDNO")});
    const QString inOrder = QStringLiteral("bdcgafe");
    // PageRow values are indexed by column position in the definition, so the lambda reads T_NAME
    // through that position.
    const int remark = t.definition().columnIndex(QStringLiteral("T_NAME"));
    const auto text = [remark](const std::vector<Table::PageRow>& page) {
        QString out;
        for (const auto& r : page)
            out += r.values.value(remark);
        return out;
    };
    ASSERT_TRUE(t.findKey({QStringLiteral("000040")}));
    // The current row is remembered so the end of the test can show that paging never moved it.
    const qint64 current = t.currentId();

    // Walking in pages of every size gives the index order.
    for (int size : {1, 2, 3, 7, 10}) {
        SCOPED_TRACE(size);
        QString walked;
        // pageAfter with nullptr starts at the first row. Passing a page's last row continues
        // after it, and an empty page ends the walk.
        std::vector<Table::PageRow> page = t.pageAfter(nullptr, size);
        while (!page.empty()) {
            walked += text(page);
            const Table::PageRow last = page.back();
            page = t.pageAfter(&last, size);
        }
        EXPECT_EQ(walked, inOrder);
    }
    const struct {
        const char* name;
        QStringList key;
        int count;
        const char* expected;
    } from[] = {
        {"exact tie", {"000020"}, 3, "cga"},
        {"between keys", {"000035"}, 2, "fe"},
        {"before all", {""}, 2, "bd"},
        {"past the end", {"000099"}, 2, ""},
        {"none asked", {"000010"}, 0, ""},
    };
    // A tied key starts at the first of its rows, c before g. 000035 starts at the next key,
    // 000040, and a count of 0 returns nothing.
    for (const auto& c : from) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(t.pageFrom(c.key, c.count)), QLatin1String(c.expected));
    }
    // Backwards from a row inside a tie, and from the first row.
    const std::vector<Table::PageRow> g = t.pageFrom({QStringLiteral("000020")}, 2);
    ASSERT_EQ(text(g), u"cg");
    // The three rows before g are b d c. Asking for ten still yields only those three, and nothing
    // comes before the first row.
    EXPECT_EQ(text(t.pageBefore(&g[1], 3)), u"bdc");
    EXPECT_EQ(text(t.pageBefore(&g[1], 10)), u"bdc");
    EXPECT_EQ(text(t.pageBefore(&t.pageAfter(nullptr, 1).front(), 3)), u"");
    // pageBefore with nullptr counts back from the end, returning the last three rows in index
    // order.
    EXPECT_EQ(text(t.pageBefore(nullptr, 3)), u"afe");

    EXPECT_EQ(t.currentId(), current);
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), u"f");
    // gotoId moves to a row by its id. An id not in the table returns false and keeps the current
    // row.
    EXPECT_TRUE(t.gotoId(g[0].id));
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), u"c");
    EXPECT_FALSE(t.gotoId(g[0].id + 1000));
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), u"c");
    // An empty key list throws, unlike a key with one empty part, which means before all rows.
    EXPECT_THROW(t.pageFrom({}, 3), DbError);
}

TEST_P(TableTest, CutsValuesToTheColumnWidth)
{
    Table t(db(), QStringLiteral("CDEPART"));
    t.open();
    addRow(t, {{QStringLiteral("T_NAME"), QStringLiteral("ABCDEFGHIJKLMNOP")},
               {QStringLiteral("T_DESC"), QString(40, QLatin1Char('x'))}});
    // T_NAME is 12 characters wide, so the 16-character name is cut to ABCDEFGHIJKL, and the
    // current row already shows the cut value after posting.
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), QStringLiteral("ABCDEFGHIJKL"));

    Query q(db(), QStringLiteral("SELECT T_NAME, T_DESC FROM CDEPART"));
    q.open();
    ASSERT_FALSE(q.eof());
    // Query field names match regardless of case; T_DESC is cut at its width of 30.
    EXPECT_EQ(q.fieldText(QStringLiteral("t_name")), QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(q.fieldText(QStringLiteral("T_DESC")), QString(30, QLatin1Char('x')));
    q.close();

    // A key longer than the column finds what a cut value stored.
    t.setIndexName(QStringLiteral("I_ENAME"));
    EXPECT_TRUE(t.findKey({QStringLiteral("ABCDEFGHIJKLMNOP")}));
}

TEST_P(TableTest, AClearedTextIsStoredEmptyNotNull)
{
    Table t(db(), QStringLiteral("CDEPART"));
    t.open();
    addRow(t, {{QStringLiteral("T_NAME"), QStringLiteral("SALES")}, {QStringLiteral("T_DESC"), QString()}});
    // Both the null text stored by the insert and the later edit back to a null QString must end
    // up as empty text, which the NULL count confirms.
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("Sales"));
    t.post();
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QString());
    t.post();
    Query q(db(), QStringLiteral("SELECT COUNT(*) AS N FROM CDEPART WHERE T_DESC IS NULL"));
    q.open();
    EXPECT_EQ(q.fieldText(QStringLiteral("N")), u"0");
}

TEST_P(TableTest, EditPostCancelDeleteAndEmpty)
{
    Table t(db(), QStringLiteral("CJOB"));
    t.open();
    for (const char* n : {"A", "B", "C"})
        addRow(t, {{QStringLiteral("T_NAME"), QLatin1String(n)}, {QStringLiteral("T_DESC"), QStringLiteral("old")}});
    t.setIndexName(QStringLiteral("I_KNAME"));

    ASSERT_TRUE(t.findKey({QStringLiteral("B")}));
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("new"));
    t.post();
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("dropped"));
    // cancel drops the pending "dropped" text, so the second connection sees "new".
    t.cancel();
    auto other = reconnect();
    Table seen(*other, QStringLiteral("CJOB"));
    seen.setIndexName(QStringLiteral("I_KNAME"));
    seen.open();
    ASSERT_TRUE(seen.findKey({QStringLiteral("B")}));
    EXPECT_EQ(seen.fieldText(QStringLiteral("T_DESC")), QStringLiteral("new"));

    // Navigation posts a pending edit.
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("auto"));
    t.next();
    // refresh rereads seen's current row, B, from the database.
    seen.refresh();
    EXPECT_EQ(seen.fieldText(QStringLiteral("T_DESC")), QStringLiteral("auto"));

    // Delete: the next row becomes current; deleting the last leaves the new last.
    ASSERT_TRUE(t.findKey({QStringLiteral("B")}));
    // Removing B makes C current, and removing C, the last row, leaves A as the new last and
    // current row.
    t.remove();
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), QStringLiteral("C"));
    t.remove();
    EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), QStringLiteral("A"));
    EXPECT_EQ(walk(t, QStringLiteral("T_NAME")), QStringList{QStringLiteral("A")});

    // A row deleted by another program cannot be posted silently.
    seen.first();
    t.first();
    // seen and t both stand on A. Once seen deletes it through its own connection, t's post of an
    // edit must throw.
    seen.remove();
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("lost"));
    EXPECT_THROW(t.post(), DbError);

    addRow(t, {{QStringLiteral("T_NAME"), QStringLiteral("Z")}});
    EXPECT_FALSE(t.isEmpty());
    // emptyTable removes every row and leaves t at eof with a count of 0.
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
}

// The change listener hears every post that wrote a row and every delete,
// with the values the database now holds (a deleted row's as they were), and
// nothing for an edit that changed nothing, a cancel or a failed post.
TEST_P(TableTest, TheChangeListenerHearsEachWriteWithItsValues)
{
    Table t(db(), QStringLiteral("CJOB"));
    t.setIndexName(QStringLiteral("I_KNAME"));
    t.open();
    QStringList heard;
    // The listener receives the table, the kind of change and the row's values in definition
    // column order, which is why it looks up column positions first.
    t.setChangeListener([&](const Table& table, Table::Change change, const QStringList& values) {
        const int name = table.definition().columnIndex(QStringLiteral("T_NAME"));
        const int desc = table.definition().columnIndex(QStringLiteral("T_DESC"));
        const char* kind = change == Table::Change::Inserted ? "A" : change == Table::Change::Edited ? "E" : "D";
        heard << QLatin1String(kind) + u':' + values[name] + u'/' + values[desc];
    });
    addRow(t, {{QStringLiteral("T_NAME"), QStringLiteral("B")}, {QStringLiteral("T_DESC"), QStringLiteral("one")}});
    addRow(t, {{QStringLiteral("T_NAME"), QStringLiteral("C")}});
    ASSERT_TRUE(t.findKey({QStringLiteral("B")}));
    t.edit();
    t.post();  // nothing changed: nothing written
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("two"));
    t.cancel();
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("three"));
    t.close();  // closing posts the pending edit
    t.open();
    // After reopening, B is first in I_KNAME order and so is current; it is deleted and heard with
    // its last values.
    t.remove();

    auto other = reconnect();
    Table seen(*other, QStringLiteral("CJOB"));
    seen.open();
    seen.remove();  // C, still current in t
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("lost"));
    // The failed post adds nothing to heard, and the delete seen made on the other connection is
    // not heard by t's listener.
    EXPECT_THROW(t.post(), DbError);

    // C was added without a T_DESC, so its description reads as empty text.
    EXPECT_EQ(heard, (QStringList{"A:B/one", "A:C/", "E:B/three", "D:B/three"}));
}

// Edits of different columns in turn, with names in any letter case: each
// post writes the columns it changed and only those.
TEST_P(TableTest, EachPostWritesTheColumnsItChanged)
{
    Table t(db(), QStringLiteral("CUSERCS"));
    t.setIndexName(QStringLiteral("I_CARDNO"));
    t.open();
    addRow(t, {{QStringLiteral("T_CARDNO"), QStringLiteral("000001")}, {QStringLiteral("T_STAFFN"), QStringLiteral("Ann")}});
    addRow(t, {{QStringLiteral("T_CARDNO"), QStringLiteral("000002")}, {QStringLiteral("T_STAFFN"), QStringLiteral("Bob")}});
    struct Step { const char* card; std::vector<std::pair<const char*, const char*>> values; };
    // Steps alternate between the two cards and spell column names in mixed case. If a post
    // rewrote columns it did not change, a later step would undo an earlier one and the final rows
    // read on a fresh connection would differ.
    const Step steps[] = {
        {"000001", {{"T_CTRL", "C1"}}},
        {"000001", {{"T_DOOR", "D1"}}},
        {"000002", {{"t_ctrl", "C2"}, {"T_LDATE", "20040309"}}},
        {"000001", {{"T_LDATE", "20040310"}}},
        {"000002", {{"T_Door", "D2"}}},
        {"000001", {{"t_ctrl", "C3"}}},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(t.findKey({QLatin1String(step.card)}));
        t.edit();
        for (const auto& [column, value] : step.values)
            t.setFieldText(QLatin1String(column), QLatin1String(value));
        t.post();
        for (const auto& [column, value] : step.values)
            EXPECT_EQ(t.fieldText(QString::fromLatin1(column).toUpper()), QLatin1String(value));
    }
    auto other = reconnect();
    Table seen(*other, QStringLiteral("CUSERCS"));
    seen.setIndexName(QStringLiteral("I_CARDNO"));
    seen.open();
    const char* expected[][5] = {{"000001", "Ann", "C3", "D1", "20040310"}, {"000002", "Bob", "C2", "D2", "20040309"}};
    for (const auto& row : expected) {
        ASSERT_TRUE(seen.findKey({QLatin1String(row[0])}));
        const char* columns[] = {"T_CARDNO", "t_staffn", "T_CTRL", "T_Door", "T_LDATE"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(seen.fieldText(QLatin1String(columns[i])), QLatin1String(row[i])) << row[0] << " " << columns[i];
    }
}

TEST_P(TableTest, PicturesAreBinaryAndReadOnDemand)
{
    QByteArray photo;
    for (int i = 0; i < 1024; ++i)
        photo.append(static_cast<char>(i % 256));  // includes NUL and bytes above 127
    Table t(db(), QStringLiteral("dbo.cusercs"));  // the owner prefix is accepted and dropped here
    t.open();
    t.append();
    t.setFieldText(QStringLiteral("T_CARDNO"), QStringLiteral("000001"));
    t.setFieldBytes(QStringLiteral("T_PHOTO"), photo);
    t.post();

    Table u(db(), QStringLiteral("CUSERCS"));
    u.setIndexName(QStringLiteral("I_CARDNO"));
    u.open();
    ASSERT_TRUE(u.findKey({QStringLiteral("000001")}));
    // A second Table on the same connection gets the 1024 bytes back exactly.
    EXPECT_EQ(u.fieldBytes(QStringLiteral("T_PHOTO")), photo);
    // T_MEMO was never set, so its bytes read as empty.
    EXPECT_TRUE(u.fieldBytes(QStringLiteral("T_MEMO")).isEmpty());
    // fieldText refuses a binary column with DbError.
    EXPECT_THROW(u.fieldText(QStringLiteral("T_PHOTO")), DbError);

    // Editing other columns keeps the picture.
    u.edit();
    u.setFieldText(QStringLiteral("T_STAFFN"), QStringLiteral("Ann"));
    u.post();
    u.refresh();
    // After an edit of another column and a refresh, the picture is unchanged.
    EXPECT_EQ(u.fieldBytes(QStringLiteral("T_PHOTO")), photo);
}

TEST_P(TableTest, AFieldListReadsOnlyItsColumnsButWritesAny)
{
    Table t(db(), QStringLiteral("CUSERCS"));
    t.open();
    t.append();
    t.setFieldText(QStringLiteral("T_CARDNO"), QStringLiteral("000042"));
    t.setFieldText(QStringLiteral("T_STAFFN"), QStringLiteral("Ann"));
    t.post();

    Table narrow(db(), QStringLiteral("CUSERCS"));
    narrow.setIndexName(QStringLiteral("I_CARDNO"));
    // setFieldNames limits which columns are read; the names match regardless of case.
    narrow.setFieldNames({QStringLiteral("t_staffn")});
    narrow.open();
    ASSERT_TRUE(narrow.findKey({QStringLiteral("000042")}));
    EXPECT_EQ(narrow.fieldText(QStringLiteral("T_STAFFN")), QStringLiteral("Ann"));
    EXPECT_EQ(narrow.fieldText(QStringLiteral("T_CARDNO")), QStringLiteral("000042"));  // key columns always
    // A column in neither the field list nor the key cannot be read.
    EXPECT_THROW(narrow.fieldText(QStringLiteral("T_CTRL")), DbError);
    narrow.edit();
    // Writing a column outside the list is still allowed and reaches the database, as t shows
    // after its refresh.
    narrow.setFieldText(QStringLiteral("T_CTRL"), QStringLiteral("CTRL01"));
    narrow.post();
    // Unknown field names throw.
    EXPECT_THROW(narrow.setFieldNames({QStringLiteral("T_NOSUCH")}), DbError);

    t.refresh();
    EXPECT_EQ(t.fieldText(QStringLiteral("T_CTRL")), QStringLiteral("CTRL01"));
    EXPECT_EQ(t.fieldText(QStringLiteral("T_STAFFN")), QStringLiteral("Ann"));
}

TEST_P(TableTest, CalculatedFieldsReadTheCurrentRow)
{
    Table t(db(), QStringLiteral("CHOL1"));
    // A calculated field is computed from the current row under its own name. Here MMDD text
    // becomes DD/MM, so 1225 gives 25/12.
    t.addCalculatedField(QStringLiteral("DateStr"), [](const Table& tb) {
        const QString d = tb.fieldText(QStringLiteral("T_DATE"));
        return d.mid(2, 2) + QLatin1Char('/') + d.left(2);
    });
    t.open();
    addRow(t, {{QStringLiteral("T_DATE"), QStringLiteral("1225")}});
    // Calculated field names are looked up regardless of case.
    EXPECT_EQ(t.fieldText(QStringLiteral("datestr")), QStringLiteral("25/12"));
}

// Quotes, semicolons and comment marks in every bound value stay text.
TEST_P(TableTest, HostileValuesAreStoredAsText)
{
    // Each value mixes quote marks, statement separators, comment marks or placeholder-like text.
    const QStringList hostile = {
        QStringLiteral("O'Brien"),
        QStringLiteral("x'); DROP TABLE CJOB; --"),
        QStringLiteral("a\" OR \"1\"=\"1"),
        QStringLiteral("/* c */ ; --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\\'; DELETE FROM CJOB;#"),
        QStringLiteral("%_?:name $1"),
    };
    Table t(db(), QStringLiteral("CJOB"));
    t.setIndexName(QStringLiteral("I_KNAME"));
    t.open();
    int n = 0;
    for (const QString& v : hostile) {
        SCOPED_TRACE(v.toStdString());
        // Each value gets its own key, K0, K1 and so on, so it can be found again and the query
        // can map back to it.
        const QString key = QStringLiteral("K%1").arg(n++);
        addRow(t, {{QStringLiteral("T_NAME"), key}, {QStringLiteral("T_DESC"), v}});
        ASSERT_TRUE(t.findKey({key}));
        EXPECT_EQ(t.fieldText(QStringLiteral("T_DESC")), v);

        // As a key and as a query parameter.
        addRow(t, {{QStringLiteral("T_NAME"), v}});
        EXPECT_TRUE(t.findKey({v}));
        t.findNearest({v});
        // findNearest lands on the stored, cut value.
        EXPECT_EQ(t.fieldText(QStringLiteral("T_NAME")), v.left(12));
        Query q(db(), QStringLiteral("SELECT T_NAME FROM CJOB WHERE T_DESC = :d"));
        q.bind(QStringLiteral("d"), v);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldText(QStringLiteral("T_NAME")), key);
        q.close();
        // The update matches by the cut key and must hit exactly one row.
        Query u(db(), QStringLiteral("UPDATE CJOB SET T_DESC = ? WHERE T_NAME = ?"));
        u.bind(0, v);
        u.bind(1, v.left(12));
        EXPECT_EQ(u.execute(), 1);
    }
    EXPECT_TRUE(db().tableExists(QStringLiteral("CJOB")));
    // With the table still present and two rows per value, none of the values ran as SQL.
    EXPECT_EQ(t.recordCount(), 2 * hostile.size());
}

// Instantiates TableTest once per engine.
GV_ON_BOTH_ENGINES(TableTest);

}  // namespace
}  // namespace gv::db
