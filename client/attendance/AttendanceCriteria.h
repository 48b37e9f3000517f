#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "reports/Report.h"

#include <functional>
#include <memory>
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

// Report lines of band 0, one per row of the statement: the selected columns
// in order, trimmed; read through a forward-only cursor by position.
std::shared_ptr<gv::reports::LineSource> columnLines(db::Database& db, const QString& sql, QVariantList binds);

// Writes every row of the statement as one CSV line (values trimmed) to
// path, beside and then renamed; progress(n) after row n. Returns the rows
// written; throws std::runtime_error when the file cannot be written.
qint64 writeCsv(db::Database& db, const QString& sql, const QVariantList& binds, const QString& path,
                const std::function<void(qint64)>& progress);

// The number of rows the statement selects.
qint64 countRows(db::Database& db, const QString& sql, const QVariantList& binds);

// A progress bar's position (0..100) after n of total rows.
int progressPercent(qint64 n, qint64 total);

}  // namespace gv::client::attendance
