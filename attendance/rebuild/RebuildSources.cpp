/*
 * Loads the reference data that a rebuild reads: card holders, shifts, the two holiday lists, and
 * the leave records of a day range. Each loader runs one query per table and copies the columns as
 * text into plain structures. Where rows share a key, the ordered queries break ties by GV_ROWID.
 */
#include "attendance/rebuild/RebuildSources.h"

#include "attendance/AttendanceFormats.h"
#include "attendance/WorkingHours.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::attendance::rebuild {

std::vector<CardHolder> loadCardHolders(db::Database& db, const std::function<void(int, const QString&)>& progress)
{
    // Ordering by T_CARDNO here is what gives the monthly rows their card-number order.
    db::Query q(db, QStringLiteral("SELECT T_CARDNO, T_STAFFN, T_STAFFC, T_DEPART, T_TITLE, T_SHIFT FROM %1 "
                                   "ORDER BY T_CARDNO, GV_ROWID")
                        .arg(db.tableName(QStringLiteral("CUSERCS"))));
    std::vector<CardHolder> holders;
    for (q.open(); !q.eof(); q.next()) {
        CardHolder h;
        h.T_CARDNO = q.value(0).toString();
        h.T_STAFFN = q.value(1).toString();
        h.T_STAFFC = q.value(2).toString();
        h.T_DEPART = q.value(3).toString();
        h.T_TITLE = q.value(4).toString();
        h.T_SHIFT = q.value(5).toString();
        holders.push_back(std::move(h));
        // progress receives the running count (1, 2, 3, ...) together with the card number just
        // read.
        if (progress)
            progress(int(holders.size()), holders.back().T_CARDNO);
    }
    return holders;
}

ShiftTable loadShifts(db::Database& db)
{
    // The day columns come from WorkingHours and are read back by position: list entry i is result
    // column i + 2, after T_NAME and T_DESC.
    const QStringList dayColumns = WorkingHours::columnNames();
    db::Query q(db, QStringLiteral("SELECT T_NAME, T_DESC, %1 FROM %2 ORDER BY T_NAME, GV_ROWID")
                        .arg(dayColumns.join(u','), db.tableName(QStringLiteral("CSHIFT"))));
    std::vector<ShiftRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        ShiftRow row;
        row.T_NAME = q.value(0).toString();
        row.T_DESC = q.value(1).toString();
        for (int i = 0; i < dayColumns.size(); ++i)
            row.hours.setColumn(dayColumns[i], q.value(i + 2).toString());
        rows.push_back(std::move(row));
    }
    return ShiftTable(std::move(rows));
}

HolidayLists loadHolidays(db::Database& db)
{
    // Index 0 holds the CHOL1 dates and index 1 holds the CHOL2 dates.
    QStringList dates[2];
    const char* tables[2] = {"CHOL1", "CHOL2"};
    for (int i = 0; i < 2; ++i) {
        // The limited select is built by the database dialect, so each table contributes at most
        // HolidayLists::Capacity dates.
        db::Query q(db, db.dialect().selectLimited(QStringLiteral("T_DATE"), db.tableName(QLatin1String(tables[i])),
                                                   QStringLiteral("ORDER BY T_DATE, GV_ROWID"),
                                                   HolidayLists::Capacity));
        for (q.open(); !q.eof(); q.next())
            dates[i] << q.value(0).toString();
    }
    return HolidayLists::fromRows(dates[0], dates[1]);
}

LeaveDays loadLeaveDays(db::Database& db, const DayRange& range)
{
    LeaveDays leave;
    // An empty range returns no leave without running a query.
    if (range.isEmpty())
        return leave;
    db::Query q(db, QStringLiteral("SELECT T_DATE, T_CARDNO FROM %1 WHERE T_DATE >= ? AND T_DATE <= ?")
                        .arg(db.tableName(QStringLiteral("CLEAVECS"))));
    // Both bounds are inclusive and are bound as formatDate text, which is compared against
    // T_DATE.
    q.bind(0, formatDate(range.from));
    q.bind(1, formatDate(range.to));
    for (q.open(); !q.eof(); q.next())
        leave.add(q.value(0).toString(), q.value(1).toString());
    return leave;
}

}  // namespace gv::attendance::rebuild
