#pragma once

class QPrinter;

namespace gv::reports {

class ReportDocument;

// Sets the printer to the document's page size and orientation, full page.
void preparePrinter(const ReportDocument& document, QPrinter& printer);

// Prints the pages the printer's range asks for (all when none is chosen).
// Throws std::runtime_error when the printer cannot be used.
void printReport(ReportDocument& document, QPrinter& printer);

}  // namespace gv::reports
