#pragma once

#include "client/attendance/AttendanceViewRules.h"
#include "common/MessageBoxes.h"
#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"

class QWidget;

namespace gv::client {

class IOpenProgress;
class TGardovaDB;
class TWindowCatalogue;

// The attendance entries of the Data and Report menus: the daily view in its
// three modes, the monthly view in two, and the late-comer reports. A view
// opens only when the server has no rebuild pending ("SR3", then "SR4"). The
// progress window shows the loading of the tables and the exports; texts
// set after a window was shown go through translate.
void addAttendanceMenu(TWindowCatalogue& catalogue, TGardovaDB& module, attendance::SendCommand send,
                       gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, IOpenProgress* progress,
                       TextTranslator translate, QWidget* parent);

}  // namespace gv::client
