#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace gv::db {
class Database;
}

namespace gv::client::reports {

// One row of "ALRPT.DBF": a level row carries code and description, a door
// row bus, controller address, door number, door name and the zone code.
struct AccessLevelRow {
    bool level = false;
    QString code;         // T_ACCNO
    QString description;  // T_ACCDES
    QString bus;          // T_BUSNO
    QString unit;         // T_CONTNO
    QString doorNo;       // T_DOORNO
    QString doorName;     // T_DRNAME
    QString zone;         // T_TZNAME
};

enum class AccessKind { Door, Floor };

inline const QString AccessLevelWorkFile = QStringLiteral("ALRPT.DBF");

// The rows of the door (CACCESS over every CDOORCS door) or floor (CFACC
// over every lift panel: door 0 or 4 of a lift controller) accessibility
// listing: per level in code order, its row, then one row per door with the
// two characters of that door in the level's column "C%02d%02d". Door zone
// codes found in CTZ read code + " [" + description + "]".
std::vector<AccessLevelRow> accessLevelRows(db::Database& db, AccessKind kind);

// Deletes and creates "ALRPT.DBF" in the folder and writes the rows into it;
// returns its path. Throws dbf::DbfError when it cannot be written.
QString writeAccessLevelWorkTable(const QString& folder, const std::vector<AccessLevelRow>& rows);

}  // namespace gv::client::reports
