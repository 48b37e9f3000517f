#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace gv::db {
class Database;
}

namespace gv::store {

struct PopulateResult {
    int daysVisited = 0;
    int filesLoaded = 0;
    int rows = 0;
    QString error;  // the failure that ended the run, empty when none
};

// The days of a populate range, "yyyymmdd" texts: from start to end but not
// after today, with days 1..31 in every month (a day that does not exist
// simply has no file).
QStringList populateDays(const QString& startYmd, const QString& endYmd, const QDate& today);

// Refills CTRANSCS from the daily files of the range. rangeText carries the
// start "yyyymmdd" at positions 1-8 and the end at 11-18. The table is
// emptied, then every existing day file is appended (fields matched to
// columns by name); a failing day ends the run and the days before it stay.
// progress(text, dayYmd) is told "Generating Report ...." for each file.
PopulateResult populateCombinedTable(db::Database& db, const QString& logFolder, const QString& rangeText,
                                     const QDate& today,
                                     const std::function<void(const QString&, const QString&)>& progress = {});

}  // namespace gv::store
