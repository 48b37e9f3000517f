#pragma once

#include <QString>

#include <atomic>

namespace gv::db {
class Database;
}

namespace gv::attendance::rebuild {

class RebuildProgress;

struct MonthlyJobResult {
    int rowsWritten = 0;   // `CMTIME` rows, one per card holder
    int rowsWithDays = 0;  // of these, rows that at least one day row was added to
    bool aborted = false;
};

// Replaces the whole of `CMTIME` with one row per card holder (card-number
// order) for month "YYYY/MM", with the day counts and time totals of the
// holder's `CCTIMECS` rows of that month (joined on `IAFIELD`). The day rows
// are read once; the table is replaced in one database transaction, so an
// abort or an error leaves it as it was. Throws on a database error or a
// malformed month.
MonthlyJobResult runMonthlyJob(db::Database& db, const QString& month, RebuildProgress& progress,
                               const std::atomic<bool>& abort);

}  // namespace gv::attendance::rebuild
