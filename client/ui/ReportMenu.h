#pragma once

#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"

#include <functional>

class QWidget;

namespace gv::link {
class ClientLink;
}

namespace gv::client {

class TGardovaDB;
class TWindowCatalogue;

// The Report menu's configuration listings, the card-holder, user door
// accessibility and log transaction windows, and the Log File Viewer over
// the program folder's Log folder. `link` answers the logged-in
// link (nullptr before the first log-in).
void addReportMenu(TWindowCatalogue& catalogue, TGardovaDB& module, std::function<link::ClientLink*()> link,
                   gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, QWidget* parent);

}  // namespace gv::client
