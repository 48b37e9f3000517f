#pragma once

#include "reports/Report.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

namespace gv::db {
class Database;
}

namespace gv::client::attendance_edit {

// A From-To pair of a "Leave Report" group whose "Don't Care" is unticked.
using TextRange = std::pair<QString, QString>;

// The choices of the "Leave Report" window; a group left as "Don't Care"
// is nothing.
struct LeaveReportSelection {
    QDate from;
    QDate to;
    std::optional<TextRange> cards;
    std::optional<TextRange> names;
    std::optional<QString> department;  // an entry of departmentEntries()
    std::optional<TextRange> types;
};

// The statement of the selection with its values bound in order.
struct BoundSql {
    QString sql;
    QVariantList binds;
};

class AttendanceEditReports {
public:
    static inline const QString NotFoundText = QStringLiteral("Record Not Found !!!");

    // "(%-12s) %-s" of each department's name and description, in name order.
    static QStringList departmentEntries(db::Database& db);
    // The department name of an entry: its characters 2 to 13, trimmed.
    static QString departmentOfEntry(const QString& entry);

    static BoundSql leaveSelection(db::Database& db, const LeaveReportSelection& s, const QString& columns);
    // "Leave Database Report"; nothing when the selection has no row.
    static std::optional<gv::reports::Report> leaveReport(db::Database& db, const LeaveReportSelection& s,
                                                          const QDate& printDate);
    // "Leave Type Report" of CLTYPECS.
    static gv::reports::Report leaveTypeListing(db::Database& db, const QDate& printDate);
    // "Working Hours Report" of the single CCTASET row.
    static gv::reports::Report workingHoursListing(db::Database& db, const QDate& printDate);
};

}  // namespace gv::client::attendance_edit
