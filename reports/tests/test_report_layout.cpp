/*
 * Checks the document's page layout through the items of each page: line order, captions, totals,
 * footers, page breaks, lazy reading of the source, refusal of bad pages, and the clipping and
 * width of cells in rendered images. Most tests fix content with the sample reports; a few build a
 * report by hand to isolate one rule.
 */
#include "reports/ReportDocument.h"
#include "reports/tests/SampleReports.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <numeric>

using namespace gv::reports;
using gv::reports::test::analysisReport;
using gv::reports::test::listReport;

namespace {

using Kind = PageItem::Kind;

std::vector<std::vector<PageItem>> allPages(ReportDocument& doc)
{
    std::vector<std::vector<PageItem>> pages;
    // pageCount() is called on each pass, and the first call lays out the whole report.
    for (int i = 0; i < doc.pageCount(); ++i)
        pages.push_back(doc.pageItems(i));
    return pages;
}

int linesOn(const std::vector<PageItem>& items)
{
    return int(std::count_if(items.begin(), items.end(), [](const PageItem& i) { return i.kind == Kind::Line; }));
}

}  // namespace

TEST(ReportLayout, everyLineOnceInOrderWithCaptionsAtEachPageTopAndTotalLast)
{
    ReportDocument doc(listReport(200));
    const auto pages = allPages(doc);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_TRUE(doc.complete());
    // listReport numbers its lines from 1 in the first cell, so next follows the expected order.
    // After 200 lines it is 201.
    int next = 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        ASSERT_FALSE(pages[p].empty());
        EXPECT_EQ(pages[p].front().kind, Kind::Captions) << "page " << p + 1;
        for (const PageItem& item : pages[p])
            if (item.kind == Kind::Line)
                EXPECT_EQ(item.cells.value(0), QString::number(next++));
        const bool hasTotal = std::any_of(pages[p].begin(), pages[p].end(),
                                          [](const PageItem& i) { return i.kind == Kind::Total; });
        EXPECT_EQ(hasTotal, p + 1 == pages.size()) << "page " << p + 1;
    }
    EXPECT_EQ(next, 201);
    EXPECT_EQ(pages.back().back().kind, Kind::Total);
    EXPECT_EQ(pages.back().back().cells, QStringList{"200"});
    // Full pages hold the same number of lines.
    EXPECT_EQ(linesOn(pages[0]), linesOn(pages[1]));
}

TEST(ReportLayout, landscapePagesHoldFewerLinesThanPortrait)
{
    // Same lines, same columns: only the page shape differs, so a shorter landscape page holds
    // fewer lines and needs more pages.
    ReportDocument portrait(listReport(300));
    ReportDocument landscape(listReport(300, Orientation::Landscape));
    EXPECT_GT(portrait.pageSizePoints().height(), landscape.pageSizePoints().height());
    EXPECT_GT(linesOn(portrait.pageItems(0)), linesOn(landscape.pageItems(0)));
    EXPECT_LT(portrait.pageCount(), landscape.pageCount());
}

TEST(ReportLayout, captionsRepeatAfterEveryHeadingAndTotalCountsOnlyCountedBands)
{
    ReportDocument doc(analysisReport(30, 7));
    const auto pages = allPages(doc);
    ASSERT_GE(pages.size(), 2u);
    int headings = 0;
    int details = 0;
    for (const auto& items : pages) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind != Kind::Line)
                continue;
            // Band 0 is analysisReport's uncounted heading; band 1 is the counted detail.
            if (items[i].band == 0) {
                ++headings;
                // the captions of the detail band come straight after a heading
                ASSERT_LT(i + 2, items.size());
                EXPECT_EQ(items[i + 1].kind, Kind::Captions);
                EXPECT_EQ(items[i + 1].band, 1);
                EXPECT_EQ(items[i + 2].band, 1);
            } else {
                ++details;
                // a detail line always stands under its captions on the same page
                bool captioned = false;
                // Walks back to the nearest captions, stopping at a heading, which would mean the
                // detail lost its captions.
                for (size_t j = i; j-- > 0;) {
                    if (items[j].kind == Kind::Captions) {
                        captioned = items[j].band == 1;
                        break;
                    }
                    if (items[j].kind == Kind::Line && items[j].band == 0)
                        break;
                }
                EXPECT_TRUE(captioned);
            }
        }
    }
    // 30 holders of 7 days each gives 210 detail lines, and only these are counted in the total.
    EXPECT_EQ(headings, 30);
    EXPECT_EQ(details, 210);
    const auto& last = pages.back();
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[last.size() - 2].kind, Kind::Total);
    EXPECT_EQ(last[last.size() - 2].cells, QStringList{"210"});
    EXPECT_EQ(last.back().kind, Kind::Footer);
    EXPECT_TRUE(last.back().cells.value(0).startsWith("(E/I-Early In"));
}

TEST(ReportLayout, totalAndFooterFollowTheFlagsAndTheEmptyReportHasOnePage)
{
    struct Case {
        int lines;
        bool showTotal;
        QStringList footer;
        std::vector<Kind> lastKinds;  // the kinds ending the last page
    };
    // Even zero lines give one page, which holds the total when it is shown. With 3 lines and two
    // footers the page ends Line, Total, Footer, Footer.
    const std::vector<Case> cases = {
        {0, true, {}, {Kind::Total}},
        {0, false, {}, {}},
        {3, false, {"legend"}, {Kind::Line, Kind::Footer}},
        {3, true, {"a", "b"}, {Kind::Line, Kind::Total, Kind::Footer, Kind::Footer}},
    };
    for (const Case& c : cases) {
        Report r = listReport(c.lines);
        r.showTotal = c.showTotal;
        r.footerLines = c.footer;
        ReportDocument doc(std::move(r));
        ASSERT_EQ(doc.pageCount(), 1) << c.lines;
        const auto items = doc.pageItems(0);
        ASSERT_GE(items.size(), c.lastKinds.size());
        std::vector<Kind> tail;
        for (size_t i = items.size() - c.lastKinds.size(); i < items.size(); ++i)
            tail.push_back(items[i].kind);
        EXPECT_EQ(tail, c.lastKinds) << c.lines << " lines, total " << c.showTotal;
        if (c.showTotal)
            EXPECT_EQ(items[items.size() - 1 - c.footer.size()].cells, QStringList{QString::number(c.lines)});
    }
}

TEST(ReportLayout, theTotalGoesOnANewPageWhenTheLastPageIsFull)
{
    // A 1000-line report fills its first page, so that page's line count is how many lines fit on
    // a full page.
    ReportDocument probe(listReport(1000));
    const int perPage = linesOn(probe.pageItems(0));
    // Exactly one full page of lines leaves no room below them, so the total is alone on page 2.
    ReportDocument doc(listReport(perPage));
    ASSERT_EQ(doc.pageCount(), 2);
    const auto second = doc.pageItems(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].kind, Kind::Total);
    EXPECT_EQ(second[0].cells, QStringList{QString::number(perPage)});
}

TEST(ReportLayout, pagesAreLaidOutOnlyAsFarAsAskedFromALargeSource)
{
    qint64 calls = 0;
    Report r = listReport(0);
    // Counts how many lines the layout pulls from a source of a million lines.
    r.lines = std::make_shared<FunctionSource>([&]() -> std::optional<Line> {
        if (calls >= 1'000'000)
            return std::nullopt;
        ++calls;
        return Line{0, {QString::number(calls), "Name", "Dept", "A description"}};
    });
    ReportDocument doc(std::move(r));
    ASSERT_TRUE(doc.layoutThrough(0));
    const int perPage = linesOn(doc.pageItems(0));
    EXPECT_GT(perPage, 20);
    // The +1 allows the layout to read one line ahead of the page it finishes.
    EXPECT_LE(calls, perPage + 1);
    EXPECT_FALSE(doc.complete());
    EXPECT_EQ(doc.laidOutPages(), 1);

    ASSERT_TRUE(doc.layoutThrough(4));
    EXPECT_LE(calls, 5 * perPage + 1);
    EXPECT_EQ(doc.laidOutPages(), 5);
    EXPECT_EQ(doc.pageItems(4).front().kind, Kind::Captions);
    // Item 0 is the captions. The first line of page 5 continues the numbering: with 50 lines per
    // page it is "201".
    EXPECT_EQ(doc.pageItems(4)[1].cells.value(0), QString::number(4 * perPage + 1));
}

TEST(ReportLayout, pagesBeyondTheEndAreRefused)
{
    // Ten lines fit on one page, so page 1 does not exist and -1 is refused as well.
    ReportDocument doc(listReport(10));
    EXPECT_TRUE(doc.layoutThrough(0));
    EXPECT_FALSE(doc.layoutThrough(1));
    EXPECT_FALSE(doc.layoutThrough(-1));
    EXPECT_THROW(doc.pageItems(1), std::out_of_range);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    EXPECT_THROW(doc.paintPage(3, p), std::out_of_range);
}

TEST(ReportLayout, aLineOfAnUnknownBandIsAnErrorNotACrash)
{
    Report r = listReport(0);
    // listReport has a single band, so band 3 is unknown. The error comes when layout reaches that
    // line, not when the document is built.
    r.lines = std::make_shared<VectorSource>(std::vector<Line>{{0, {"1"}}, {3, {"x"}}});
    ReportDocument doc(std::move(r));
    EXPECT_THROW(doc.pageCount(), std::runtime_error);
}

TEST(ReportLayout, aLongCellIsCutAtItsColumnEdge)
{
    auto twoColumns = [](const QString& first) {
        Report r;
        r.title = "Clip";
        r.bands = {Band{Band::Kind::Detail, {{"A", 10}, {"", 10}}, true}};
        r.showTotal = false;
        r.lines = std::make_shared<VectorSource>(std::vector<Line>{{0, {first, ""}}});
        return r;
    };
    ReportDocument shortCell(twoColumns("x"));
    ReportDocument longCell(twoColumns(QString(200, QLatin1Char('W'))));
    const QImage a = shortCell.renderPage(0, 144);
    const QImage b = longCell.renderPage(0, 144);
    ASSERT_EQ(a.size(), b.size());
    // 144 dpi is 2 pixels per point.
    const double scale = 144 / 72.0;
    // Two equal columns across a text area with equal margins put the edge at half the page width.
    const double middle = (longCell.pageSizePoints().width() / 2) * scale;  // the edge between the columns
    int changed = 0;
    int beyond = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++changed;
                // Any changed pixel to the right of the edge would mean the long cell spilled into
                // the second column.
                if (x > middle)
                    ++beyond;
            }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(beyond, 0);
}

TEST(ReportLayout, laidOutPagesStayCompact)
{
    // 20000 lines against 40 bytes each: the stored pages must stay under 800,000 bytes.
    ReportDocument doc(listReport(20000));
    doc.pageCount();
    // Well under the bytes of the lines' text held as strings.
    EXPECT_LT(doc.storedBytes(), 20000 * 40);
}

TEST(ReportLayout, aCellAsLongAsItsColumnsWidthPrintsWholeEvenInAWideBand)
{
    // The daily report's sixteen columns on landscape A4; "Card#" is 6 characters.
    const std::vector<int> widths{10, 10, 6, 20, 10, 10, 5, 5, 5, 5, 6, 3, 12, 15, 15, 6};
    auto daily = [&](const QString& card) {
        Report r;
        r.orientation = Orientation::Landscape;
        r.showTotal = false;
        Band band;
        for (int w : widths)
            band.columns.push_back({"", w});
        r.bands = {band};
        // Sixteen empty cells, and only the card column (index 2) is filled.
        QStringList cells(int(widths.size()));
        cells[2] = card;
        r.lines = std::make_shared<VectorSource>(std::vector<Line>{{0, cells}});
        return r;
    };
    ReportDocument whole(daily("000123"));
    ReportDocument shorter(daily("00012"));
    // 288 dpi is 4 pixels per point, fine enough to see a cut digit.
    const double dpi = 288;
    const QImage a = whole.renderPage(0, dpi);
    const QImage b = shorter.renderPage(0, dpi);
    // The two cells differ only in their last digit, so the rightmost differing pixel marks where
    // "000123" ends.
    int right = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                right = std::max(right, x);
    const double width = whole.pageSizePoints().width() - 2 * ReportDocument::Margin;
    const double total = std::accumulate(widths.begin(), widths.end(), 0);
    // The card column ends after the widths 10+10+6 = 26 of the total 143. Subtracting the padding
    // gives where its text must stop.
    const double cellEnd = ReportDocument::Margin + width * 26 / total - ReportDocument::CellPadding;
    ASSERT_GE(right, 0) << "the last digit prints";
    // The last digit ends before the cell's edge: it is not cut.
    EXPECT_LT(right, cellEnd * dpi / 72 - 1);
}
