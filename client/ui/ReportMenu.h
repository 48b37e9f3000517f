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

// Stands in for the preview window where a program has none: tells the
// operator that the preview is not available.
class UnavailableReportViewer final : public gv::reports::IReportViewer {
public:
    explicit UnavailableReportViewer(const ui::WindowContext& ui) : m_ui(ui) {}
    void preview(gv::reports::Report report) override;

private:
    ui::WindowContext m_ui;
};

// The Report menu's configuration listings, the card-holder, user door
// accessibility and log transaction windows, and the Log File Viewer over
// the program folder's Log folder. `link` answers the logged-in
// link (nullptr before the first log-in).
void addReportMenu(TWindowCatalogue& catalogue, TGardovaDB& module, std::function<link::ClientLink*()> link,
                   gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, QWidget* parent);

}  // namespace gv::client
