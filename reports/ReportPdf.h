#pragma once

#include <QString>

class QPagedPaintDevice;

namespace gv::reports {

class ReportDocument;

// Paints pages first..last (0-based, inclusive; -1 = to the end) of the
// document on a paged device whose page is the document's page, full page
// (no margins). Throws std::runtime_error when painting cannot start.
void paintPages(ReportDocument& document, QPagedPaintDevice& device, int first = 0, int last = -1);

// Writes every page of the document as a PDF file: written beside, then
// renamed over the path. Throws std::runtime_error saying what failed.
void exportPdf(ReportDocument& document, const QString& path);

}  // namespace gv::reports
