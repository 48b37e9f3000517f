#pragma once

#include "attendance/AttendanceRows.h"
#include "attendance/Calendar.h"
#include "attendance/LeaveDays.h"
#include "attendance/ShiftLookup.h"

#include <QString>

#include <functional>
#include <vector>

namespace gv::db {
class Database;
}

namespace gv::attendance::rebuild {

// The card holders of `CUSERCS` in card-number order (every row; no limit).
// progress(count, cardNo) is told after each row.
std::vector<CardHolder> loadCardHolders(db::Database& db,
                                        const std::function<void(int, const QString&)>& progress = {});

// Every `CSHIFT` row.
ShiftTable loadShifts(db::Database& db);

// The first 30 dates of `CHOL1` and `CHOL2` in date order.
HolidayLists loadHolidays(db::Database& db);

// The leave days of a range, matched by the `T_DATE` and `T_CARDNO` columns.
LeaveDays loadLeaveDays(db::Database& db, const DayRange& range);

}  // namespace gv::attendance::rebuild
