#pragma once

#include "client/reports/ReportSource.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>
#include <utility>

namespace gv::db {
class Database;
}

namespace gv::client::reports {

using TextRange = std::pair<QString, QString>;

// The "Card Holder Report Selection" criteria over CUSERCS; each set one is active.
struct CardHolderCriteria {
    std::optional<TextRange> cardRange;
    std::optional<TextRange> nameRange;
    std::optional<QString> department;
    std::optional<TextRange> staffCodeRange;
    std::optional<QString> jobTitle;
    std::optional<QString> accessLevel;
    std::optional<std::pair<QDate, QDate>> validity;  // T_SDATE from on, T_EDATE up to
    std::array<std::optional<QString>, 4> userDefined;
    int sortOrder = 0;  // 0..7
};

class TCardHolderSelection {
public:
    static inline const QString PreparingText = QStringLiteral("Preparing Card Holder Report");
    static inline const QString Title = QStringLiteral("Card Holder Database Report");
    static inline const QString ExportTitle = QStringLiteral("User List Exporter");
    static inline const QString ExportPrompt = QStringLiteral("Please input export filename");
    static inline const QString ExportFile = QStringLiteral("CardData.csv");

    static QStringList sortCaptions();
    // "(%-12s) %-s" entries of CDEPART or CJOB in name order.
    static QStringList listEntries(db::Database& db, const QString& bareTable);
    // The distinct values of T_MISC1..4 (n = 1..4).
    static QStringList userDefinedValues(db::Database& db, int n);
    // CPARAMCS.T_USERDEF1..4, trimmed; an empty caption hides its field.
    static std::array<QString, 4> userDefinedCaptions(db::Database& db);

    explicit TCardHolderSelection(CardHolderCriteria criteria) : m_c(std::move(criteria)) {}

    // The conditions joined by " AND " (empty with every criterion off) and their values.
    std::pair<QString, QVariantList> conditions() const;
    QString orderBy() const;
    // The statement and its values.
    std::pair<QString, QVariantList> query(db::Database& db) const;

    // "Card Holder Database Report" over the selection (captions as given).
    Report report(db::Database& db, const QDate& printDate, const std::array<QString, 4>& captions) const;
    // Writes "CardData.csv" rows to path (beside, then renamed): card number,
    // staff code, staff name, door access, floor access, department, job
    // title, identity card, vehicle, sex, birth date, start and end date, and
    // each user-defined field whose caption is set. Returns the rows written.
    qint64 exportCsv(db::Database& db, const QString& path, const std::array<QString, 4>& captions) const;

private:
    CardHolderCriteria m_c;
};

}  // namespace gv::client::reports
