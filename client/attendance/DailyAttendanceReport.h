#pragma once

#include "client/attendance/AttendanceCriteria.h"
#include "reports/Report.h"

#include <QDate>

#include <array>
#include <functional>

namespace gv::client::attendance {

using Translate = std::function<QString(const QString&)>;

// The transaction-type boxes of the daily report, in condition order.
enum class DayType { EarlyComer, EarlyLeaver, LateComer, LateLeaver, IncompleteSwipe, Absentee, OverTime };
inline constexpr int DayTypeCount = 7;

struct DailyCriteria : AttendanceCriteria {
    QDate from, to;
    bool allTypes = true;  // "First In Last Out (All)"
    std::array<bool, DayTypeCount> types{};
};

// "Time Attendance": the daily report and "TimeAttData.csv" over CCTIMECS.
class TDailyAttendanceReport {
public:
    static inline const QString Caption = QStringLiteral("Time Attendance");
    static inline const QString Title = QStringLiteral("Time Attendance Report");
    static inline const QString PreparingText = QStringLiteral("Preparing Time Attendance Report");
    static inline const QString ExportTitle = QStringLiteral("Time Attandence Transaction Exporter");
    static inline const QString ExportPrompt = QStringLiteral("Please input export filename");
    static inline const QString ExportFile = QStringLiteral("TimeAttData.csv");

    // The check boxes' captions in DayType order and the header's names of them.
    static QStringList typeCaptions();
    static QStringList typeHeaderNames();

    explicit TDailyAttendanceReport(DailyCriteria criteria) : m_c(std::move(criteria)) {}

    // The conditions joined by " AND " and their values, all bound.
    std::pair<QString, QVariantList> conditions() const;
    QString orderBy() const;
    // The statement selecting these columns (all by default) and its values.
    std::pair<QString, QVariantList> query(db::Database& db, const QString& columns = QStringLiteral("*")) const;
    // True when the selection has a row ("P&repare").
    bool hasRows(db::Database& db) const;
    // The number of selected rows.
    qint64 rowCount(db::Database& db) const;

    // The header fields of the report (the type names through tr).
    std::vector<std::pair<QString, QString>> headerFields(const Translate& tr) const;
    gv::reports::Report report(db::Database& db, const QDate& printDate, const Translate& tr = {}) const;

    // Writes the selection to path (beside, then renamed); progress(n) after row n.
    // Returns the rows written; throws std::runtime_error when the file cannot be written.
    qint64 exportCsv(db::Database& db, const QString& path, const std::function<void(qint64)>& progress = {}) const;

private:
    DailyCriteria m_c;
};

// The "Export Field" help of a report: title, field list, two example lines.
struct ExportFieldHelp {
    QString title;
    QString fields;
    QStringList examples;
};
ExportFieldHelp dailyExportFieldHelp();
ExportFieldHelp monthlyExportFieldHelp();

}  // namespace gv::client::attendance
