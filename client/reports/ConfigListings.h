#pragma once

#include "client/reports/ReportSource.h"

#include <QDate>
#include <QString>

namespace gv::db {
class Database;
}

namespace gv::client::reports {

// The configuration listings of the Report menu's "Software Data": each a
// report over its table in key order, with the listing's title and columns.
enum class Listing {
    TimeSet,
    TimeZone,
    Holiday1,
    Holiday2,
    Department,
    JobTitle,
    FloorZone,
    FloorAccessibility,
    DoorAccessibility,
    Controller,
    Door,
    GlobalDoorSetting,
    CardUserShift,
};

QString listingTitle(Listing listing);

// Builds the listing. The door and floor accessibility listings first write
// the work table "ALRPT.DBF" in workFolder (see AccessLevelWorkTable.h).
Report buildListing(db::Database& db, Listing listing, const QDate& printDate, const QString& workFolder);

}  // namespace gv::client::reports
