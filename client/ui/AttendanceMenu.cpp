/*
 * Registers the attendance browse, edit and report entries. One AttendanceServices bundle is
 * shared by all entries and carries the module, viewer, ui, system clock, send command, progress
 * and translator. openView wraps each opener: it refuses to open while TRebuildBusyCheck reports
 * any pending rebuild, and after the view closes it closes the TimeAtt and TimeAttMonthly tables.
 * daily and monthly fix the view mode, and the monthly opener first opens TimeAtt under a loading
 * progress.
 */
#include "client/ui/AttendanceMenu.h"

#include "client/GardovaDB.h"
#include "client/MainMenu.h"
#include "client/ui/AttendanceWindows.h"

#include <memory>

namespace gv::client {

using namespace gv::client::attendance;

void addAttendanceMenu(TWindowCatalogue& catalogue, TGardovaDB& module, SendCommand send,
                       gv::reports::IReportViewer& viewer, const ui::WindowContext& ui, IOpenProgress* progress,
                       TextTranslator translate, QWidget* parent)
{
    // A shared_ptr keeps the bundle alive for every catalogue lambda after this function returns.
    auto services = std::make_shared<AttendanceServices>(
        AttendanceServices{module, viewer, ui, SystemClock::instance(), send, progress, std::move(translate)});
    // A view opens when no rebuild is pending; both tables are closed after it.
    const auto openView = [services, parent](auto open) {
        return [services, parent, open] {
            if (TRebuildBusyCheck(services->send).anyPending()) {
                services->ui.error(BusyText);
                return;
            }
            open(*services, parent);
            services->module.closeTable(ClientTable::TimeAtt);
            services->module.closeTable(ClientTable::TimeAttMonthly);
        };
    };
    const auto daily = [openView](DailyViewMode mode) {
        return openView([mode](AttendanceServices& s, QWidget* p) {
            DailyAttendanceView view(s, mode, p);
            s.ui.exec(view);
        });
    };
    const auto monthly = [openView](MonthlyViewMode mode) {
        return openView([mode](AttendanceServices& s, QWidget* p) {
            {
                ProgressShown loading(s, LoadingCaption, s.tr(LoadingText));
                s.module.openTable(ClientTable::TimeAtt);
            }
            MonthlyAttendanceView view(s, mode, p);
            s.ui.exec(view);
        });
    };
    catalogue.add(QStringLiteral("Data/Browse Time Attendance Transaction/Daily"), daily(DailyViewMode::Browse));
    catalogue.add(QStringLiteral("Data/Browse Time Attendance Transaction/Monthly"), monthly(MonthlyViewMode::Browse));
    catalogue.add(QStringLiteral("Data/Edit Time Attendance Transaction"), daily(DailyViewMode::Edit));
    catalogue.add(QStringLiteral("Report/Time Attendance Transaction/Daily"), daily(DailyViewMode::Report));
    catalogue.add(QStringLiteral("Report/Time Attendance Transaction/Monthly"), monthly(MonthlyViewMode::Report));
    catalogue.add(QStringLiteral("Report/Time Attendance Transaction/Late Comer By Staff"), [services, parent] {
        LateComerByStaffWindow w(*services, parent);
        services->ui.exec(w);
    });
    // The two department reports differ only in the flag: false gives counts and true gives
    // percentages.
    const std::pair<const char*, bool> departments[] = {
        {"Report/Time Attendance Transaction/Number Of Late Comer By Department", false},
        {"Report/Time Attendance Transaction/Percentage Of Late Comer By Department", true}};
    for (const auto& [path, percentage] : departments)
        catalogue.add(QLatin1String(path), [services, parent, percentage = percentage] {
            DeptLateComerWindow w(*services, percentage, parent);
            services->ui.exec(w);
        });
}

}  // namespace gv::client
