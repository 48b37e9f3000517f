#pragma once

#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"

class QWidget;

namespace gv {
class IClock;
}

namespace gv::client {

class AutoImportWindow;
class TGardovaDB;
class TWindowCatalogue;

// The shift and leave editors, the leave report, the Report/Software Data
// listings "Leave Type", "Leave Transaction" and "Working Shift Hours", and
// "Data/Auto Import Data", which shows the import window the program made
// at start.
void addAttendanceEditors(TWindowCatalogue& catalogue, TGardovaDB& module, AutoImportWindow& importWindow,
                          gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, const IClock& clock,
                          QWidget* parent);

}  // namespace gv::client
