#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

namespace gv::db {
class Database;
}

namespace gv::client::attendance {

using TextRange = std::pair<QString, QString>;

// The selection groups the daily and the monthly attendance report share;
// an unset one is on "Don't Care".
struct AttendanceCriteria {
    std::optional<TextRange> cardRange;
    std::optional<TextRange> nameRange;
    std::optional<TextRange> staffRange;
    std::optional<QString> departmentEntry;  // as listed: "(%-12s) - %-s"
    int sortOrder = 0;                       // 0 card, 1 department, 2 staff code, 3 staff name
};

// The sort choices of both reports.
QStringList attendanceSortCaptions();

// One entry per row of CDEPART in table order: "(%-12s) - %-s" of T_NAME, T_DESC.
QStringList departmentEntries(db::Database& db);

// The department code of an entry: characters 2 to 13, trailing blanks removed.
QString departmentCode(const QString& entry);

// Conditions collected as SQL with "?" marks and their values in order.
struct Conditions {
    QStringList parts;
    QVariantList binds;

    void range(const char* column, const std::optional<TextRange>& r);
    void equal(const char* column, const std::optional<QString>& v);
    QString joined() const { return parts.join(QStringLiteral(" AND ")); }
};

}  // namespace gv::client::attendance
