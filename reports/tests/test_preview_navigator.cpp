/*
 * Checks how the preview navigator moves through a document that lays out pages on demand, how it
 * words the page counter, and which resolution each zoom choice gives. The navigator and the
 * document share state: moving forward lays out further pages, and the counter reads the
 * document's laid-out count.
 */
#include "reports/PreviewNavigator.h"
#include "reports/ReportDocument.h"
#include "reports/tests/SampleReports.h"

#include <gtest/gtest.h>

using namespace gv::reports;
using gv::reports::test::listReport;

TEST(PreviewNavigator, pagingLaysOutOnlyOnePageAheadAndTheCounterSaysWhenMoreMayFollow)
{
    ReportDocument doc(listReport(400));
    PreviewNavigator nav(doc);
    // Opening the navigator lays out the shown page plus one ahead, and "2+" says more may follow.
    EXPECT_EQ(doc.laidOutPages(), 2);
    EXPECT_EQ(nav.pageText(), "Page 1 of 2+");
    EXPECT_FALSE(nav.canGoBack());
    EXPECT_TRUE(nav.canGoForward());

    nav.next();
    EXPECT_EQ(nav.current(), 1);
    EXPECT_EQ(doc.laidOutPages(), 3);
    EXPECT_EQ(nav.pageText("Ye", "/"), "Ye 2 / 3+");

    // last() has to lay out the whole report; after that the counter drops the "+".
    nav.last();
    const int pages = doc.pageCount();
    EXPECT_EQ(nav.current(), pages - 1);
    EXPECT_EQ(nav.pageText(), QString("Page %1 of %1").arg(pages));
    EXPECT_FALSE(nav.canGoForward());
    nav.next();
    EXPECT_EQ(nav.current(), pages - 1);

    nav.previous();
    EXPECT_EQ(nav.current(), pages - 2);
    nav.first();
    EXPECT_EQ(nav.current(), 0);
    nav.previous();
    EXPECT_EQ(nav.current(), 0);
}

TEST(PreviewNavigator, aOnePageReportIsCompleteAtOnce)
{
    ReportDocument doc(listReport(3));
    PreviewNavigator nav(doc);
    EXPECT_EQ(nav.pageText(), "Page 1 of 1");
    EXPECT_FALSE(nav.canGoForward());
}

TEST(PreviewNavigator, zoomGivesTheResolutionThatFitsOrScales)
{
    // The page is measured in points (1/72 inch). At a screen dpi of 96, a page's pixel width is
    // points * dpi / 72.
    ReportDocument portrait(listReport(3));
    PreviewNavigator nav(portrait);
    const QSizeF page = portrait.pageSizePoints();
    const QSize tall(700, 4000);
    const QSize wide(4000, 700);
    struct Case {
        PreviewNavigator::Zoom zoom;
        QSize viewport;
        double widthPx;  // of the page as shown, 0 = check the height instead
        double heightPx;
    };
    // The fit modes leave 24 pixels of the viewport free. The tall viewport limits the width and
    // the wide one limits the height. The percent modes scale the 96-dpi size, so 50% halves it.
    const std::vector<Case> cases = {
        {PreviewNavigator::Zoom::FitWidth, tall, 700 - 24, 0},
        {PreviewNavigator::Zoom::FitPage, tall, 700 - 24, 0},
        {PreviewNavigator::Zoom::FitPage, wide, 0, 700 - 24},
        {PreviewNavigator::Zoom::Percent50, wide, page.width() * 96 / 72 / 2, 0},
        {PreviewNavigator::Zoom::Percent100, wide, page.width() * 96 / 72, 0},
        {PreviewNavigator::Zoom::Percent200, tall, page.width() * 96 / 72 * 2, 0},
    };
    for (const Case& c : cases) {
        nav.setZoom(c.zoom);
        const double dpi = nav.dotsPerInch(c.viewport, 96);
        if (c.widthPx > 0)
            EXPECT_NEAR(page.width() * dpi / 72, c.widthPx, 0.5) << int(c.zoom);
        else
            EXPECT_NEAR(page.height() * dpi / 72, c.heightPx, 0.5) << int(c.zoom);
    }
    EXPECT_EQ(PreviewNavigator::zoomChoices().size(), 7);
}
