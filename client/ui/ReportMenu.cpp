/*
 * Registers the Report menu's commands in a TWindowCatalogue, each as a callback run when its menu
 * path is chosen. Configuration listings build a report from the database and send it straight to
 * the viewer. The other entries open a modal window or the log file viewer. The callbacks hold
 * references to module and viewer, so both must outlive the catalogue.
 */
#include "client/ui/ReportMenu.h"

#include "client/GardovaDB.h"
#include "client/MainMenu.h"
#include "client/reports/ConfigListings.h"
#include "client/reports/LinkReportPrepare.h"
#include "client/ui/ReportWindows.h"
#include "common/widgets/LogFileViewer.h"

#include <QDate>

namespace gv::client {

void addReportMenu(TWindowCatalogue& catalogue, TGardovaDB& module, std::function<link::ClientLink*()> link,
                   gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, QWidget* parent)
{
    using reports::Listing;
    // Pairs each caption under Report/Software Data with the listing it builds.
    const std::pair<const char*, Listing> listings[] = {
        {"Time Set", Listing::TimeSet},
        {"Time Zone", Listing::TimeZone},
        {"Holiday I", Listing::Holiday1},
        {"Holiday II", Listing::Holiday2},
        {"Department", Listing::Department},
        {"Job Title", Listing::JobTitle},
        {"Floor Zone", Listing::FloorZone},
        {"Floor Accessibility", Listing::FloorAccessibility},
        {"Door Accessibility", Listing::DoorAccessibility},
        {"Controller", Listing::Controller},
        {"Individual Door Setting", Listing::Door},
        {"Global Door Setting", Listing::GlobalDoorSetting},
        {"Card User Shift List", Listing::CardUserShift},
    };
    for (const auto& [item, listing] : listings) {
        // The listing is copied into the lambda because the loop's binding refers to a local array
        // that is gone before the callback runs.
        catalogue.add(QStringLiteral("Report/Software Data/") + QLatin1String(item), [&module, &viewer, l = listing] {
            // Each click builds the listing dated with the current day at that moment.
            viewer.preview(reports::buildListing(module.database(), l, QDate::currentDate(), module.programFolder()));
        });
    }
    catalogue.add(QStringLiteral("Report/Software Data/Card User List"), [&module, &viewer, ui, parent] {
        CardHolderReportWindow w(module, viewer, ui, SystemClock::instance(), parent);
        ui.exec(w);
    });
    catalogue.add(QStringLiteral("Report/Software Data/User Door Accessibility"), [&module, &viewer, ui, parent] {
        UserDoorAccessibilityWindow w(module.database(), viewer, ui, SystemClock::instance(), parent);
        ui.exec(w);
    });
    catalogue.add(QStringLiteral("Report/Log File Viewer"), [&module, ui, parent] {
        ui::openLogFileViewer(module.programFolder() + QStringLiteral("Log"), module.programFolder() + QStringLiteral("Export"),
                              ui, parent);
    });
    catalogue.add(QStringLiteral("Report/Log Transaction"), [&module, &viewer, ui, parent, link] {
        // The link is asked for at each click, not at registration. An empty function or a null
        // link shows the error box and opens nothing.
        link::ClientLink* l = link ? link() : nullptr;
        if (!l) {
            ui.error(QStringLiteral("Not connected to the server."));
            return;
        }
        // The preparation object lives only as long as the window's exec.
        reports::LinkReportPrepare prepare(*l);
        LogTransactionListerWindow w(module, prepare, viewer, ui, SystemClock::instance(), parent);
        ui.exec(w);
    });
}

}  // namespace gv::client
