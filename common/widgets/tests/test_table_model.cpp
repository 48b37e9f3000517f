// The table model over both engines: pages as the grid scrolls, find,
// refresh after changes, and Qt's own checks of the model's signals.
#include "RowsFixture.h"

#include "common/db/DbError.h"
#include "common/widgets/TableModel.h"

#include <QAbstractItemModelTester>

namespace gv::ui::test {
namespace {

class TableModelTest : public RowsFixture {
protected:
    std::unique_ptr<TableModel> makeModel(int pageSize = 10)
    {
        std::vector<ModelColumn> cols{
            {QStringLiteral("T_NAME"), QStringLiteral("Name"), 0, {}},
            {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
            {QStringLiteral("LABEL"), QStringLiteral("Label"), 0,
             [](const TableModelRow& r) { return r.text(QStringLiteral("T_NAME")) + u'/' + r.text(QStringLiteral("t_desc")); }},
        };
        auto m = std::make_unique<TableModel>(departments(), std::move(cols));
        m->setPageSize(pageSize);
        m->reload();
        return m;
    }

    // Qt's checks of the model's signals and answers from now on (they fetch more rows).
    void watch(TableModel& m)
    {
        m_tester = std::make_unique<QAbstractItemModelTester>(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    static QStringList names(const TableModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, QStringLiteral("T_NAME"));
        return out;
    }

    void TearDown() override
    {
        m_tester.reset();
        RowsFixture::TearDown();
    }

private:
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_P(TableModelTest, OpensOnePageAndLoadsTheRestInIndexOrderAsTheGridScrolls)
{
    fill(95);
    auto m = makeModel();
    EXPECT_EQ(m->rowCount(), 10);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_TRUE(m->canFetchMore({}));
    EXPECT_FALSE(m->canFetchBefore());
    m->fetchMore({});
    EXPECT_EQ(m->rowCount(), 20);
    watch(*m);
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList expected;
    for (int i = 0; i < 95; ++i)
        expected << name(i);
    EXPECT_EQ(names(*m), expected);
    EXPECT_EQ(m->data(m->index(7, 2)).toString(), u"D007/Dept 7");

    // Captions, widths from the schema, the calculated column's from its caption.
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), u"Description");
    m->setTranslator([](const QString& s) { return s.toUpper(); });
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), u"NAME");
    EXPECT_EQ(m->columnWidth(0), 12);
    EXPECT_EQ(m->columnWidth(1), 30);
    EXPECT_EQ(m->columnWidth(2), 5);
    EXPECT_EQ(m->keyValues(3), QStringList{"D003"});
    EXPECT_EQ(m->rowTexts(3).at(QStringLiteral("T_DESC")), u"Dept 3");
}

TEST_P(TableModelTest, FindPositionsOnTheNearestRowAndReanchorsOutsideTheWindow)
{
    fill(95);
    auto m = makeModel();
    const struct {
        const char* name;
        const char* key;
        const char* found;  // the row's name
        int row;            // its model row
        bool reanchored;    // the window now starts at it
    } cases[] = {
        {"loaded", "D005", "D005", 5, false},
        {"between, loaded", "D0055", "D006", 6, false},
        {"before all", "", "D000", 0, false},
        {"outside the window", "D050", "D050", 0, true},
        {"inside the new window", "D052", "D052", 2, false},
        {"past the last", "E", "D094", 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (m->canFetchMore({}))
            m->fetchMore({});  // as the grid does below a re-anchored row
        const QString before = m->text(0, QStringLiteral("T_NAME"));
        const int row = m->find({QString::fromLatin1(c.key)});
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(m->text(row, QStringLiteral("T_NAME")), QLatin1String(c.found));
        if (c.reanchored) {
            EXPECT_TRUE(m->canFetchBefore());
            EXPECT_EQ(m->rowCount(), row + 1);
        }
        else
            EXPECT_EQ(m->text(0, QStringLiteral("T_NAME")), before);
    }
    // The window after "past the last" holds the last page; rows above come a page at a time.
    watch(*m);
    EXPECT_FALSE(m->canFetchMore({}));
    EXPECT_EQ(m->text(0, QStringLiteral("T_NAME")), u"D085");
    EXPECT_EQ(m->fetchBefore(), 10);
    EXPECT_EQ(m->text(0, QStringLiteral("T_NAME")), u"D075");
    EXPECT_EQ(m->text(10, QStringLiteral("T_NAME")), u"D085");
    int pages = 0;
    while (m->canFetchBefore() && pages < 20) {
        m->fetchBefore();
        ++pages;
    }
    EXPECT_EQ(pages, 8);
    EXPECT_EQ(m->rowCount(), 95);
    EXPECT_EQ(m->text(0, QStringLiteral("T_NAME")), u"D000");
}

TEST_P(TableModelTest, RefreshKeepsTheRowAfterChangesMadeThroughTheTable)
{
    fill(30);
    auto m = makeModel();
    db::Table& t = departments();
    watch(*m);

    // Edited: the same row, the new text.
    ASSERT_TRUE(t.gotoId(m->rowId(4)));
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("Renamed"));
    t.post();
    int row = m->refresh(4);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(m->text(row, QStringLiteral("T_DESC")), u"Renamed");

    // A row added before it: the row moves down one.
    t.append();
    t.setFieldText(QStringLiteral("T_NAME"), QStringLiteral("D0005"));
    t.post();
    row = m->refresh(row);
    EXPECT_EQ(m->text(row, QStringLiteral("T_NAME")), u"D004");
    EXPECT_EQ(row, 5);

    // Deleted: the next row takes its place; after the last row, the new last.
    ASSERT_TRUE(t.gotoId(m->rowId(row)));
    t.remove();
    row = m->refresh(row);
    EXPECT_EQ(m->text(row, QStringLiteral("T_NAME")), u"D005");

    // A row far outside the first page is found again by its key.
    const int far = m->find({QStringLiteral("D025")});
    ASSERT_TRUE(t.gotoId(m->rowId(far)));
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("Far"));
    t.post();
    row = m->refresh(far);
    EXPECT_EQ(m->text(row, QStringLiteral("T_NAME")), u"D025");
    EXPECT_EQ(m->text(row, QStringLiteral("T_DESC")), u"Far");

    t.emptyTable();
    EXPECT_EQ(m->refresh(row), -1);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->find({QStringLiteral("D001")}), -1);
}

TEST_P(TableModelTest, UnknownColumnsAreRefused)
{
    EXPECT_THROW(TableModel(departments(), {{QStringLiteral("T_NOPE"), {}, 0, {}}}), db::DbError);
}

GV_ON_BOTH_ENGINES(TableModelTest);

}  // namespace
}  // namespace gv::ui::test
