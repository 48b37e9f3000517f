#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace gv::db {
class Database;
}

namespace gv::server {

// The server's part of the parameter row (CPARAMCS): alarm type and daily export.
struct SoftwareSetting {
    int beepMode = 0;        // T_BEEP "0".."3"
    bool autoExport = false; // T_TR "1"
    QTime exportTime;        // T_TREXPORT "HH:mm"; invalid when unset or unreadable
};

// "Normal", "15 Mins", "10 Secs", "No Sound": the index is T_BEEP.
QStringList alarmTypeNames();

// The first row of CPARAMCS; defaults when there is none or a value is unreadable.
SoftwareSetting loadSoftwareSetting(db::Database& db);
// Writes T_BEEP, T_TR and T_TREXPORT of the first row (inserted when the table
// is empty). A mode outside 0..3 is stored as 0.
void saveSoftwareSetting(db::Database& db, const SoftwareSetting& s);

}  // namespace gv::server
