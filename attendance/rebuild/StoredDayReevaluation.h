#pragma once

#include "attendance/DayRowUpdates.h"

#include <QString>

#include <functional>

namespace gv::db {
class Database;
}

namespace gv::attendance::rebuild {

// Evaluates a stored day row again in place; false (with *error) refuses.
using DayRowEvaluation =
    std::function<bool(DayRow& row, const ShiftTable& shifts, const HolidayLists& holidays, bool onLeave, QString* error)>;

// The stored day row of a card holder read, evaluated again with the shifts,
// the holiday lists and the leave mark of `CLEAVECS` for that day, and its
// authorised times, status, flags, worked time and overtime written back in
// one transaction. `TIMEIN`, `TIMEOUT`, `T_SHIFT` and the reasons stay.
// False, with nothing changed, when no row exists for the day and card
// (*error says so, and *missing is set) or when the evaluation refuses.
bool updateStoredDay(db::Database& db, const QString& date, const QString& cardNo, const DayRowEvaluation& evaluate,
                     QString* error = nullptr, bool* missing = nullptr);

// The stored day row re-evaluated from authorised in and out times
// ("HH:MM", "00:00" = none), which are written to `ATIMEIN`/`ATIMEOUT`.
bool reevaluateStoredDay(db::Database& db, const QString& date, const QString& cardNo, const QString& authorisedIn,
                         const QString& authorisedOut, QString* error = nullptr);

}  // namespace gv::attendance::rebuild
