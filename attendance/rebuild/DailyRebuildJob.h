#pragma once

#include "attendance/Calendar.h"

#include <QString>

#include <atomic>

namespace gv::db {
class Database;
}

namespace gv::attendance::rebuild {

class RebuildProgress;

struct DailyJobResult {
    int daysDone = 0;       // days replaced in `CCTIMECS`
    int rowsWritten = 0;    // day rows inserted
    int rowsDeleted = 0;    // old day rows replaced
    int swipesApplied = 0;  // card-holder days changed by swipes
    bool aborted = false;
};

// Rebuilds `CCTIMECS` for every day of the request's range from the card
// holders, shifts, holidays and leave records in the database and the daily
// transaction files in logFolder.
//
// Each day is replaced in one database transaction: its old rows are deleted
// and its new rows, already collected and closed, are inserted. Authorised in
// and out times and their reasons survive the rebuild: a day row that carried
// them gets them back and is evaluated from them, as the client does after an
// operator's change. An abort leaves the days not yet done as they were.
// Records whose transaction date is not their file's day update the row of
// their own date, when it exists, after the range is done. Throws on a
// database or file error; days done before stay done.
DailyJobResult runDailyJob(db::Database& db, const DailyRequest& request, const QString& logFolder,
                           RebuildProgress& progress, const std::atomic<bool>& abort);

}  // namespace gv::attendance::rebuild
