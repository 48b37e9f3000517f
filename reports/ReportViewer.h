#pragma once

#include "reports/Report.h"

namespace gv::reports {

// Where windows send a report to be seen: the preview window in the
// programs, a recorder (or a PDF writer) in tests.
class IReportViewer {
public:
    virtual ~IReportViewer() = default;
    virtual void preview(Report report) = 0;
};

}  // namespace gv::reports
