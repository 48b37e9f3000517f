/*
 * Configures a QPrinter from a report document and prints it: preparePrinter sets the page size,
 * orientation and zero margins, and printReport turns the printer's chosen page range into bounds
 * for paintPages.
 */
#include "reports/widgets/ReportPrinting.h"

#include "reports/ReportDocument.h"
#include "reports/ReportPdf.h"

#include <QPageLayout>
#include <QPrinter>

namespace gv::reports {

void preparePrinter(const ReportDocument& document, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setDocName(document.translate(document.report().title));
    printer.setPageLayout(QPageLayout(document.pageSize(),
                                      document.report().orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                                              : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}

void printReport(ReportDocument& document, QPrinter& printer)
{
    // A fromPage() of 0 means no range was chosen; a range of 2 to 3 becomes first 1 and last 2,
    // and no range gives 0 and -1.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int first = range ? printer.fromPage() - 1 : 0;
    const int last = range && printer.toPage() > 0 ? printer.toPage() - 1 : -1;
    paintPages(document, printer, first, last);
}

}  // namespace gv::reports
