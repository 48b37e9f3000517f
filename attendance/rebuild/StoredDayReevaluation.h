#pragma once

#include <QString>

namespace gv::db {
class Database;
}

namespace gv::attendance::rebuild {

// The stored day row of a card holder re-evaluated from authorised in and out
// times ("HH:MM", "00:00" = none): `ATIMEIN`/`ATIMEOUT` written, the status,
// flags, worked time and overtime evaluated with the row's own date and shift,
// the holiday lists and the leave mark of `CLEAVECS` for that day. `TIMEIN`,
// `TIMEOUT`, `T_SHIFT` and the reasons stay. Runs in one transaction.
// False, with nothing changed and a message in *error, when no row exists
// for the day and card or a time or the row's date is unreadable.
bool reevaluateStoredDay(db::Database& db, const QString& date, const QString& cardNo, const QString& authorisedIn,
                         const QString& authorisedOut, QString* error = nullptr);

}  // namespace gv::attendance::rebuild
