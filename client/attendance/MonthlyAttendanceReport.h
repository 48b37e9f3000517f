#pragma once

#include "client/attendance/AttendanceCriteria.h"
#include "reports/Report.h"

#include <QDate>

#include <functional>

namespace gv::client::attendance {

struct MonthlyCriteria : AttendanceCriteria {
    bool analysis = false;   // "Report Type": "List" or "Analysis"
    bool landscape = false;  // "Report Format": "Potrait" or "Landscape"
};

// "Monthly Time Attendance Report": the list and analysis reports and
// "MonthlyTimeAttData.csv" over CMTIME (which holds the last rebuilt month).
class TMonthlyAttendanceReport {
public:
    static inline const QString Caption = QStringLiteral("Monthly Time Attendance Report");
    static inline const QString ListTitle = QStringLiteral("Monthly Time Attendance Report");
    static inline const QString AnalysisTitle = QStringLiteral("Monthly Time Attendance Analysis Report");
    static inline const QString PreparingText = QStringLiteral("Preparing Time Attendance Report");
    static inline const QString ExportTitle = QStringLiteral("Monthly Time Attandence Transaction Exporter");
    static inline const QString ExportPrompt = QStringLiteral("Please input export filename");
    static inline const QString ExportFile = QStringLiteral("MonthlyTimeAttData.csv");
    static inline const QString Legend = QStringLiteral(
        "(E/I-Early In, E/O-Early Out, L/I-Late In, L/O-Late Out, I/C-InComplete,Ab-Absent or On Leave, "
        "N/W-Non-Working, OT-OT Count)");

    explicit TMonthlyAttendanceReport(MonthlyCriteria criteria) : m_c(std::move(criteria)) {}

    std::pair<QString, QVariantList> conditions() const;
    QString orderBy() const;
    std::pair<QString, QVariantList> query(db::Database& db, const QString& columns = QStringLiteral("*")) const;
    bool hasRows(db::Database& db) const;
    // The number of selected rows.
    qint64 rowCount(db::Database& db) const;

    // The list report, or the analysis report with each card holder's day
    // rows (CCTIMECS.IAFIELD = CMTIME.IDFIELD) under the month line.
    gv::reports::Report report(db::Database& db, const QDate& printDate) const;

    qint64 exportCsv(db::Database& db, const QString& path, const std::function<void(qint64)>& progress = {}) const;

private:
    MonthlyCriteria m_c;
};

}  // namespace gv::client::attendance
