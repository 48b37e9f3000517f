/*
 * Registers the shift, leave and import entries in the window catalogue under their menu paths.
 * Each entry is a lambda that runs when the entry is chosen. Editors are built on the stack and
 * run modally, and report entries pass a listing dated by the clock to the viewer. The lambdas
 * capture module, viewer, clock and import window by reference, so these must outlive the
 * catalogue; ui and parent are copied.
 */
#include "client/ui/AttendanceEditorsMenu.h"

#include "client/GardovaDB.h"
#include "client/MainMenu.h"
#include "client/attendance_edit/AttendanceEditReports.h"
#include "client/ui/AutoImportWindow.h"
#include "client/ui/LeaveWindows.h"
#include "client/ui/ShiftWindows.h"
#include "common/Clock.h"

namespace gv::client {

void addAttendanceEditors(TWindowCatalogue& catalogue, TGardovaDB& module, AutoImportWindow& importWindow,
                          gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, const IClock& clock,
                          QWidget* parent)
{
    using attendance_edit::AttendanceEditReports;
    // The import window is not created here. It is shown, raised and activated without a modal
    // loop, so it stays open beside the menu.
    catalogue.add(QStringLiteral("Data/Auto Import Data"), [&importWindow] {
        importWindow.show();
        importWindow.raise();
        importWindow.activateWindow();
    });
    catalogue.add(QStringLiteral("Data/Time Setting/Working Shift Hours"), [&module, ui, parent] {
        ShiftListWindow w(module, ui, ShiftListWindow::Mode::Edit, parent);
        w.exec();
    });
    catalogue.add(QStringLiteral("Data/Card Users/Leave Type"), [&module, ui, parent] {
        LeaveTypeWindow w(module, ui, parent);
        w.exec();
    });
    catalogue.add(QStringLiteral("Data/Card Users/Leave Entry"), [&module, ui, &clock, parent] {
        LeaveListWindow w(module, ui, clock, parent);
        w.exec();
    });
    catalogue.add(QStringLiteral("Report/Software Data/Leave Transaction"), [&module, &viewer, ui, &clock, parent] {
        LeaveReportWindow w(module, viewer, ui, clock, parent);
        ui.exec(w);
    });
    // The listing is dated with the clock's day at the moment the entry is chosen, not when it was
    // registered.
    catalogue.add(QStringLiteral("Report/Software Data/Leave Type"), [&module, &viewer, &clock] {
        viewer.preview(AttendanceEditReports::leaveTypeListing(module.database(), clock.now().date()));
    });
    catalogue.add(QStringLiteral("Report/Software Data/Working Shift Hours"), [&module, &viewer, &clock] {
        viewer.preview(AttendanceEditReports::workingHoursListing(module.database(), clock.now().date()));
    });
}

}  // namespace gv::client
