/*
 * Keeps track of the page shown in a report preview and lays out further pages only as the
 * operator pages forward. Every move goes through show(), which clamps to page 0 and lays out
 * through the page after it. canGoForward and the page counter therefore rely on how many pages
 * the document has laid out, not on the total. The zoom choice is turned into a rendering
 * resolution from the viewport size and the page size in points.
 */
#include "reports/PreviewNavigator.h"

#include "reports/ReportDocument.h"

#include <algorithm>

namespace gv::reports {

namespace {
constexpr double ViewportMargin = 24;  // pixels kept around the page
constexpr double MinDpi = 8;
}  // namespace

PreviewNavigator::PreviewNavigator(ReportDocument& document) : m_document(document)
{
    // Laying out pages 0 and 1 up front lets canGoForward answer correctly from the start.
    show(0);
}

void PreviewNavigator::show(int page)
{
    // A negative page clamps to 0, which also covers last() on a document whose pageCount() is 0.
    m_current = std::max(page, 0);
    // One page ahead, so that "Next" knows whether there is one.
    m_document.layoutThrough(m_current + 1);
}

bool PreviewNavigator::canGoForward() const
{
    // show() always lays out one page ahead, so this is true exactly when a page after the current
    // one has been laid out.
    return m_current + 1 < m_document.laidOutPages();
}

void PreviewNavigator::first()
{
    show(0);
}

void PreviewNavigator::previous()
{
    // Does nothing on page 0.
    if (canGoBack())
        show(m_current - 1);
}

void PreviewNavigator::next()
{
    // Does nothing on the last laid-out page.
    if (canGoForward())
        show(m_current + 1);
}

void PreviewNavigator::last()
{
    // Asking for pageCount() makes the document lay out every page before the last one is shown.
    show(m_document.pageCount() - 1);
}

QString PreviewNavigator::pageText(const QString& pageWord, const QString& ofWord) const
{
    // Counts only laid-out pages; '+' marks an incomplete document, e.g. the second of three
    // laid-out pages gives "Page 2 of 3+".
    QString total = QString::number(m_document.laidOutPages());
    if (!m_document.complete())
        total += QLatin1Char('+');
    // The two-argument arg() fills %3 and %4 together, so a '%' inside ofWord or total is not
    // substituted.
    return QStringLiteral("%1 %2 %3 %4").arg(pageWord).arg(m_current + 1).arg(ofWord, total);
}

QStringList PreviewNavigator::zoomChoices()
{
    // Listed in the same order as the Zoom enum, so a choice's position maps to its value.
    return {QStringLiteral("Fit Width"), QStringLiteral("Fit Page"), QStringLiteral("50 %"), QStringLiteral("75 %"),
            QStringLiteral("100 %"), QStringLiteral("150 %"), QStringLiteral("200 %")};
}

double PreviewNavigator::dotsPerInch(QSize viewport, double screenDpi) const
{
    const QSizeF page = m_document.pageSizePoints();
    // Converts viewport pixels (less the margin) to dots per page point. For example, a 636-pixel
    // viewport and a 612-point page give (636-24)*72/612 = 72 dpi.
    const double fitWidth = (viewport.width() - ViewportMargin) * 72.0 / page.width();
    const double fitHeight = (viewport.height() - ViewportMargin) * 72.0 / page.height();
    double dpi = screenDpi;
    switch (m_zoom) {
    case Zoom::FitWidth:
        dpi = fitWidth;
        break;
    case Zoom::FitPage:
        // The smaller fit keeps the whole page inside both dimensions.
        dpi = std::min(fitWidth, fitHeight);
        break;
    case Zoom::Percent50:
        // Percentages scale the screen's own resolution, so 100 % keeps screenDpi unchanged.
        dpi = screenDpi * 0.5;
        break;
    case Zoom::Percent75:
        dpi = screenDpi * 0.75;
        break;
    case Zoom::Percent100:
        break;
    case Zoom::Percent150:
        dpi = screenDpi * 1.5;
        break;
    case Zoom::Percent200:
        dpi = screenDpi * 2;
        break;
    }
    // The floor stops a viewport narrower than the margin from yielding a zero or negative
    // resolution.
    return std::max(dpi, MinDpi);
}

}  // namespace gv::reports
