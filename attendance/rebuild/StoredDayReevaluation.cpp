/*
 * Reads one stored day row for a card, checks `CLEAVECS` for a leave mark on that day, passes the
 * row with the shift table and holiday lists to an evaluation callback, and writes the evaluated
 * fields back by row id. `updateStoredDay` holds one transaction from the select to the update and
 * commits only after the update has run. `reevaluateStoredDay` is a thin wrapper that passes
 * `reevaluateDayRow`, with the authorised times bound in, as the callback.
 */
#include "attendance/rebuild/StoredDayReevaluation.h"

#include "attendance/DayRowUpdates.h"
#include "attendance/rebuild/AttendanceTables.h"
#include "attendance/rebuild/RebuildSources.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::attendance::rebuild {

bool updateStoredDay(db::Database& db, const QString& date, const QString& cardNo, const DayRowEvaluation& evaluate,
                     QString* error, bool* missing)
{
    if (missing)
        *missing = false;
    const QString table = db.tableName(QStringLiteral("CCTIMECS"));
    QStringList columns;
    for (const auto& column : dayRowColumns())
        columns << column.first;

    db::Transaction tx(db);
    // Rows are ordered by `GV_ROWID`, so when several rows share the date and card, only the
    // earliest one is read and updated.
    db::Query select(db, QStringLiteral("SELECT GV_ROWID, %1 FROM %2 WHERE T_DATE = ? AND CARDNO = ? ORDER BY GV_ROWID")
                             .arg(columns.join(u','), table));
    select.bind(0, date);
    select.bind(1, cardNo);
    select.open();
    // On an empty result the function returns before any write, and the transaction is never
    // committed.
    if (select.eof()) {
        if (error)
            *error = QStringLiteral("No attendance row for card %1 on %2").arg(cardNo, date);
        if (missing)
            *missing = true;
        return false;
    }
    DayRow row = readDayRow(select);
    const QVariant id = select.value(0);
    select.close();

    db::Query leave(db, QStringLiteral("SELECT T_CARDNO FROM %1 WHERE T_DATE = ? AND T_CARDNO = ?")
                            .arg(db.tableName(QStringLiteral("CLEAVECS"))));
    // The leave lookup uses the trimmed date and card taken from the stored row, so trailing
    // padding in those columns does not stop a match.
    leave.bind(0, row.T_DATE.trimmed());
    leave.bind(1, row.CARDNO.trimmed());
    leave.open();
    const bool onLeave = !leave.eof();
    leave.close();

    // A refusal from the callback returns before the update. `*error` is whatever the callback
    // wrote.
    if (!evaluate(row, loadShifts(db), loadHolidays(db), onLeave, error))
        return false;

    // The fourteen column names and the fourteen pointers in `values` pair by position, and the
    // bind position follows `values`. Both lists must keep the same order and length.
    const QStringList changed{"ATIMEIN", "ATIMEOUT", "STATUS", "STATSTR", "EARLYIN", "EARLYOUT", "LATEIN",
                              "LATEOUT", "ICOMP",    "ABSENT",   "NONWORK", "OT",     "WORKEDH",  "OTH"};
    const QString* values[] = {&row.ATIMEIN,  &row.ATIMEOUT, &row.STATUS,  &row.STATSTR, &row.EARLYIN,
                               &row.EARLYOUT, &row.LATEIN,   &row.LATEOUT, &row.ICOMP,   &row.ABSENT,
                               &row.NONWORK,  &row.OT,       &row.WORKEDH, &row.OTH};
    QStringList assignments;
    for (const QString& c : changed)
        assignments << c + QStringLiteral(" = ?");
    db::Query update(db, QStringLiteral("UPDATE %1 SET %2 WHERE GV_ROWID = ?").arg(table, assignments.join(u',')));
    int position = 0;
    // A null string is bound as an empty string, so a field the evaluation left null is written as
    // empty text.
    for (const QString* v : values)
        update.bind(position++, v->isNull() ? QStringLiteral("") : *v);
    // The row id goes to the last placeholder, at position 14, after the fourteen assignments.
    update.bind(position, id);
    update.execute();
    tx.commit();
    return true;
}

bool reevaluateStoredDay(db::Database& db, const QString& date, const QString& cardNo, const QString& authorisedIn,
                         const QString& authorisedOut, QString* error)
{
    return updateStoredDay(
        db, date, cardNo,
        [&](DayRow& row, const ShiftTable& shifts, const HolidayLists& holidays, bool onLeave, QString* e) {
            return reevaluateDayRow(row, authorisedIn, authorisedOut, shifts, holidays, onLeave, e);
        },
        error);
}

}  // namespace gv::attendance::rebuild
