/*
 * Paints a report document onto any paged device, and writes it as a PDF through that same
 * painting. paintPages first lays out only as far as the requested pages and then paints each one
 * in turn. exportPdf wraps paintPages in a save file, so the PDF only replaces the path after
 * every page has been painted.
 */
#include "reports/ReportPdf.h"

#include "reports/ReportDocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <stdexcept>

namespace gv::reports {

void paintPages(ReportDocument& document, QPagedPaintDevice& device, int first, int last)
{
    if (first > 0 && !document.layoutThrough(first))
        throw std::runtime_error("The report has only " + std::to_string(document.laidOutPages()) + " page(s)");
    // An open end, or an end past the report, becomes the real last page. For example, first=2 and
    // last=-1 paints page 2 through pageCount()-1.
    if (last < 0 || !document.layoutThrough(last))
        last = document.pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be painted on the output device");
    // The device already starts on a page, so newPage runs only from the second painted page on.
    // The painter is ended before throwing so the device is not left mid-paint.
    for (int i = std::max(first, 0); i <= last; ++i) {
        if (i > std::max(first, 0) && !device.newPage()) {
            painter.end();
            throw std::runtime_error("A new page could not be started on the output device");
        }
        document.paintPage(i, painter);
    }
    painter.end();
}

void exportPdf(ReportDocument& document, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write the PDF file " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
    {
        QPdfWriter writer(&file);
        writer.setCreator(ReportTexts::Client);
        writer.setTitle(document.translate(document.report().title));
        writer.setResolution(300);
        // Zero margins because paintPages draws on the full page.
        writer.setPageLayout(QPageLayout(document.pageSize(),
                                         document.report().orientation == Orientation::Landscape
                                             ? QPageLayout::Landscape
                                             : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        paintPages(document, writer);
    }
    if (!file.commit())
        throw std::runtime_error("Cannot write the PDF file " + path.toStdString() + ": "
                                 + file.errorString().toStdString());
}

}  // namespace gv::reports
