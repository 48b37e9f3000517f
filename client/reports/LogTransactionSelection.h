#pragma once

#include "client/reports/ReportSource.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>

#include <optional>
#include <utility>

namespace gv::db {
class Database;
}

namespace gv::client::reports {

// The "Transaction Log File Lister" selection over CTRANSCS. Every filter
// that is set is active; each value is bound.
struct LogTransactionCriteria {
    QDate fromDate;
    QDate toDate;
    QTime fromTime{0, 0};   // hours and minutes count
    QTime toTime{23, 59};
    std::optional<std::pair<QString, QString>> cardRange;
    std::optional<QString> namePrefix;   // "starting with"
    std::optional<QString> department;
    std::optional<QString> jobTitle;
    std::optional<QString> controller;
    std::optional<QString> door;
    std::optional<QStringList> transCodes;  // active type filter; empty selects nothing
    int sortOrder = 0;                      // 0..6
    bool landscape = false;
};

class TLogTransactionSelection {
public:
    static inline const QString PrepareCommand = QStringLiteral("SPT");
    static inline const QString PreparingText = QStringLiteral("Preparing Log Transaction Report");
    static inline const QString NotFoundText = QStringLiteral("Record Not Found !!!");
    static inline const QString Title = QStringLiteral("Transaction Report");
    static inline const QString ExportTitle = QStringLiteral("Transaction Log Exporter");
    static inline const QString ExportFile = QStringLiteral("TransData.csv");

    // The sort list's captions, positions 0..6.
    static QStringList sortCaptions();
    // The columns of the CSV file, in order.
    static QStringList exportFields();

    // The "SPT" data: "yyyymmdd  yyyymmdd*[]".
    static QString prepareData(const QDate& from, const QDate& to);
    // The name of a "(%-12s) %-s" list entry: characters 2-13, trailing blanks removed.
    static QString nameOfListEntry(const QString& entry);

    explicit TLogTransactionSelection(LogTransactionCriteria criteria) : m_c(std::move(criteria)) {}
    const LogTransactionCriteria& criteria() const { return m_c; }

    // The WHERE conditions (without " WHERE ") and their bound values, in order.
    std::pair<QString, QVariantList> conditions() const;
    QString orderBy() const;

    // "Transaction Report" over the selection, read through a cursor.
    Report report(db::Database& db, const QDate& printDate) const;
    bool hasRows(db::Database& db) const;
    // Writes the selection as CSV to path (beside, then renamed); the number
    // of rows written. Throws std::runtime_error when the file cannot be written.
    qint64 exportCsv(db::Database& db, const QString& path) const;

private:
    QString selectSql(db::Database& db, const QString& columns) const;

    LogTransactionCriteria m_c;
};

}  // namespace gv::client::reports
