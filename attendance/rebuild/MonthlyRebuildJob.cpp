#include "attendance/rebuild/MonthlyRebuildJob.h"

#include "attendance/Calendar.h"
#include "attendance/MonthlyTotals.h"
#include "attendance/rebuild/AttendanceTables.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "attendance/rebuild/RebuildSources.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"

#include <QHash>

namespace gv::attendance::rebuild {

namespace {

constexpr int ProgressStep = 500;

// The month after "YYYY/MM" as text ("2004/13" after "2004/12"): every key
// that starts with the month sorts before it.
QString monthKeyEnd(const QString& month)
{
    return month.left(5) + QStringLiteral("%1").arg(month.mid(5, 2).toInt() + 1, 2, 10, QChar(u'0'));
}

// The totals of every card holder's days of the month, by `IAFIELD`.
QHash<QString, MonthTotals> monthTotals(db::Database& db, const QString& month, const std::atomic<bool>& abort)
{
    db::Query q(db, QStringLiteral("SELECT IAFIELD, T_DATE, STATUS, WORKEDH, OTH FROM %1 "
                                   "WHERE IAFIELD >= ? AND IAFIELD < ?")
                        .arg(db.tableName(QStringLiteral("CCTIMECS"))));
    q.bind(0, month);
    q.bind(1, monthKeyEnd(month));
    QHash<QString, MonthTotals> totals;
    DayRow day;
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        if (++n % 4096 == 0 && abort.load())
            break;
        day.T_DATE = q.value(1).toString();
        day.STATUS = q.value(2).toString();
        day.WORKEDH = q.value(3).toString();
        day.OTH = q.value(4).toString();
        addDays(totals[q.value(0).toString()], month, std::span<const DayRow>(&day, 1));
    }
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
        if (rows.size() % ProgressStep == 0) {
            p.set(2, adding + u' ' + QString::number(rows.size()));
            if (abort.load())
                break;
        }
        rows.push_back(newMonthRow(month, h));
    }
    p.set(2, adding + u' ' + QString::number(rows.size()));

    const QHash<QString, MonthTotals> totals = monthTotals(db, month, abort);
    if (abort.load()) {
        result.aborted = true;
        return result;
    }
    const QString modifying = p.tr(text::Modifying);
    for (MonthRow& row : rows) {
        const auto it = totals.constFind(row.IDFIELD);
        if (it != totals.constEnd() && applyTotals(row, it.value()) > 0 && ++result.rowsWithDays % ProgressStep == 0)
            p.set(4, modifying + u' ' + QString::number(result.rowsWithDays));
    }
    p.set(4, modifying + u' ' + QString::number(result.rowsWithDays));

    db::Transaction tx(db);
    db::Query(db, QStringLiteral("DELETE FROM %1").arg(db.tableName(QStringLiteral("CMTIME")))).execute();
    insertRows(db, QStringLiteral("CMTIME"), monthRowColumns(), rows);
    tx.commit();
    result.rowsWritten = int(rows.size());
    return result;
}

}  // namespace gv::attendance::rebuild
