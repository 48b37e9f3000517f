/*
 * Rebuilds CMTIME for one month. It loads the card holders and makes a fresh month row for each,
 * totals the month's CCTIMECS day rows per IAFIELD in one streamed scan, and applies those totals
 * to the rows whose IDFIELD matches. It then deletes and reinserts the whole table. Progress
 * panels 1, 2 and 4 are updated every ProgressStep rows. Abort is polled while the rows are built
 * and during the scan, and when it is set after the scan nothing is written.
 */
#include "attendance/rebuild/MonthlyRebuildJob.h"

#include "attendance/Calendar.h"
#include "attendance/MonthlyTotals.h"
#include "attendance/rebuild/AttendanceTables.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "attendance/rebuild/RebuildSources.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/TextRows.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace gv::attendance::rebuild {

namespace {

constexpr int ProgressStep = 500;

// The month after "YYYY/MM" as text ("2004/13" after "2004/12"): every key
// that starts with the month sorts before it.
QString monthKeyEnd(const QString& month)
{
    // month.left(5) is "YYYY/" and mid(5, 2) is the month number, which is incremented and
    // zero-padded: "2004/03" gives "2004/04". The result is the exclusive upper bound of the WHERE
    // clause.
    return month.left(5) + QStringLiteral("%1").arg(month.mid(5, 2).toInt() + 1, 2, 10, QChar(u'0'));
}

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Month totals by `IAFIELD` (UTF-8).
using TotalsByKey = std::unordered_map<std::string, MonthTotals, KeyHash, std::equal_to<>>;

// The totals of every card holder's days of the month, by `IAFIELD`, in one
// scan of the columns they need (the index `I_CMONTH` holds them all, so the
// engine need not visit the rows; the keys arrive grouped).
TotalsByKey monthTotals(db::Database& db, const QString& month, const std::atomic<bool>& abort)
{
    const QString sql = QStringLiteral("SELECT IAFIELD, T_DATE, STATUS, WORKEDH, OTH FROM %1 "
                                       "WHERE IAFIELD >= ? AND IAFIELD < ?")
                            .arg(db.tableName(QStringLiteral("CCTIMECS")));
    TotalsByKey totals;
    // current and currentKey cache the last group, so the map is searched only when the key
    // changes. currentKey refers to the map node's key, not to v[0], whose bytes belong to the
    // current row only.
    MonthTotals* current = nullptr;
    std::string_view currentKey;
    qint64 n = 0;
    db::scanTextRows(db, sql, {month, monthKeyEnd(month)}, [&](std::span<const QByteArrayView> v) {
        // Returning false ends the scan early. The flag is read only on every 4096th row, and the
        // caller checks it again afterwards.
        if (++n % 4096 == 0 && abort.load())
            return false;
        const std::string_view key(v[0].data(), std::size_t(v[0].size()));
        if (!current || key != currentKey) {
            auto it = totals.find(key);
            if (it == totals.end())
                it = totals.emplace(std::string(key), MonthTotals{}).first;
            current = &it->second;
            currentKey = it->first;  // node-based: stays valid while the map grows
        }
        addDayTexts(*current, month, v[1], v[2], v[3], v[4]);
        return true;
    });
    return totals;
}

}  // namespace

MonthlyJobResult runMonthlyJob(db::Database& db, const QString& month, RebuildProgress& p,
                               const std::atomic<bool>& abort)
{
    QString error;
    if (!parseMonthRequest(month, &error))
        throw db::DbError(error);

    MonthlyJobResult result;
    p.set(1, p.tr(text::DeletingMonthly));
    p.set(2, p.tr(text::PleaseWait));

    const std::vector<CardHolder> holders = loadCardHolders(db);
    p.set(1, p.tr(text::RebuildMonthly));
    const QString adding = p.tr(text::Adding);
    std::vector<MonthRow> rows;
    rows.reserve(holders.size());
    for (const CardHolder& h : holders) {
        // The check also fires at size 0. If a break leaves rows partial, the abort check after
        // the scan still returns before anything is written.
        if (rows.size() % ProgressStep == 0) {
            p.set(2, adding + u' ' + QString::number(rows.size()));
            if (abort.load())
                break;
        }
        rows.push_back(newMonthRow(month, h));
    }
    p.set(2, adding + u' ' + QString::number(rows.size()));

    const TotalsByKey totals = monthTotals(db, month, abort);
    // Returning here happens before the transaction, so CMTIME keeps its old rows.
    if (abort.load()) {
        result.aborted = true;
        return result;
    }
    const QString modifying = p.tr(text::Modifying);
    for (MonthRow& row : rows) {
        // IDFIELD is compared as UTF-8 to match the UTF-8 IAFIELD keys collected by monthTotals.
        const QByteArray key = row.IDFIELD.toUtf8();
        const auto it = totals.find(std::string_view(key.constData(), std::size_t(key.size())));
        // Short-circuit evaluation means rowsWithDays grows only for a found key whose applyTotals
        // is positive. Panel 4 is refreshed on each 500th such row and once more after the loop.
        if (it != totals.end() && applyTotals(row, it->second) > 0 && ++result.rowsWithDays % ProgressStep == 0)
            p.set(4, modifying + u' ' + QString::number(result.rowsWithDays));
    }
    p.set(4, modifying + u' ' + QString::number(result.rowsWithDays));

    // Commit is reached only after both the delete and the insert have returned. A throw from
    // either leaves the transaction uncommitted.
    db::Transaction tx(db);
    db::Query(db, QStringLiteral("DELETE FROM %1").arg(db.tableName(QStringLiteral("CMTIME")))).execute();
    insertRows(db, QStringLiteral("CMTIME"), monthRowColumns(), rows);
    tx.commit();
    result.rowsWritten = int(rows.size());
    return result;
}

}  // namespace gv::attendance::rebuild
