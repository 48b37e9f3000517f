#pragma once

#include "reports/Report.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace gv::db {
class Database;
}

namespace gv::client::attendance {

// "Late Comer by Staff": the days a card holder (by card number or by staff
// name) came late in a date range, with the time and the reason.
class TLateComerByStaff {
public:
    static inline const QString Caption = QStringLiteral("Late Comer by Staff");
    static inline const QString ReportName = QStringLiteral("Memorandum");

    TLateComerByStaff(QDate from, QDate to, bool byName, QString value)
        : m_from(from), m_to(to), m_byName(byName), m_value(std::move(value))
    {
    }

    std::pair<QString, QVariantList> query(db::Database& db) const;
    bool hasRows(db::Database& db) const;
    // "LATE COMER LIST FOR CARD NUMBER  <card>" or "LATE COMER LIST FOR  <NAME>".
    QString listTitle() const;
    gv::reports::Report report(db::Database& db, const QDate& printDate) const;

private:
    QDate m_from, m_to;
    bool m_byName;
    QString m_value;
};

// One department's late comers on one late date.
struct DeptLateDay {
    QString date;  // yyyy/mm/dd
    QString dept;
    int lateComers = 0;
    int people = 0;
    QString percentage;  // as the 5-character column holds it
};

struct DeptLatePercentage {
    QString dept;
    int lateComers = 0;  // over the late dates of the range
    int people = 0;      // card holders x late dates
    QString percentage;
};

// "%.2f" of part x 100 / whole, "0.00" when whole is 0, cut to 5 characters
// as the report's column holds it ("100.0").
QString latePercentage(int part, int whole);

// "Late Comer By Department" (No.) and (%), computed in memory: per
// department (name descending) and late date (descending) the late comers
// and the department's card holders; per department the totals. Nothing is
// written to the shared database.
class TDeptLateComers {
public:
    static inline const QString CountCaption = QStringLiteral("Late Comer By Department (No.)");
    static inline const QString PercentCaption = QStringLiteral("Late Comer By Department (%)");
    static inline const QString CountTitle = QStringLiteral("NUMBER OF LATE COMER BY DEPARTMENT");
    static inline const QString PercentTitle = QStringLiteral("PERCENTAGE OF LATE COMER BY DEPARTMENT");
    static inline const QString Generating = QStringLiteral("Generating report, please wait ...");

    // Reads the range; false when there is no row to report ("Record Not Found !!!").
    bool prepare(db::Database& db, QDate from, QDate to);

    const std::vector<DeptLateDay>& days() const { return m_days; }
    const std::vector<DeptLatePercentage>& percentages() const { return m_percentages; }

    gv::reports::Report report(db::Database& db, bool percentage, const QDate& printDate) const;

private:
    QDate m_from, m_to;
    std::vector<DeptLateDay> m_days;
    std::vector<DeptLatePercentage> m_percentages;
};

}  // namespace gv::client::attendance
