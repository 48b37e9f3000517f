/*
 * Builds the rows of the door or floor accessibility listing from the database and writes them to
 * the ALRPT.DBF work table. accessLevelRows first loads lookups: the lift controllers (floor
 * only), the doors in name order and the time zone descriptions (door only). It then walks every
 * level row of CACCESS or CFACC and emits one level row followed by one row per kept door, taking
 * that door's two-character code from the level's per-controller column. writeAccessLevelWorkTable
 * recreates the file and appends the rows in the order given, so each level row sits directly
 * before its door rows.
 */
#include "client/reports/AccessLevelWorkTable.h"

#include "client/reports/ReportSource.h"
#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/model/ControllerModels.h"

#include <QDir>
#include <QFile>

#include <map>
#include <set>

namespace gv::client::reports {
namespace {

// Catalogue model number compared with each controller's T_TYPE code; controllers that match are
// collected into lifts.
constexpr int kLiftModel = 10;

// Name of a level's column for one controller, with both numbers padded to two digits: bus 1, unit
// 5 gives "C0105".
QString positionColumn(int bus, int unit)
{
    return QStringLiteral("C%1%2").arg(bus, 2, 10, QLatin1Char('0')).arg(unit, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::vector<AccessLevelRow> accessLevelRows(db::Database& db, AccessKind kind)
{
    const bool floor = kind == AccessKind::Floor;
    const QString levelTable = db.tableName(floor ? QStringLiteral("CFACC") : QStringLiteral("CACCESS"));
    // Highest bus that has level columns: 3 for floors, 1 for doors; a door on a higher bus gets
    // an empty zone.
    const int maxBus = floor ? 3 : 1;

    std::set<std::pair<int, int>> lifts;
    if (floor) {
        for (const QStringList& c :
             queryRows(db, QStringLiteral("SELECT T_BUSNO, T_ADDR, T_TYPE FROM %1").arg(db.tableName("CCONTCS")),
                       {"T_BUSNO", "T_ADDR", "T_TYPE"}))
            if (model::ModelCatalogue::client().numberFromCode(c[2]) == kLiftModel)
                lifts.emplace(c[0].toInt(), c[1].toInt());
    }
    struct Door {
        int bus, unit, doorNo;
        QString busText, unitText, doorText, name;
    };
    std::vector<Door> doors;
    for (const QStringList& d : queryRows(db,
                                          QStringLiteral("SELECT T_NAME, T_BUS, T_ADDR, T_DOORNO FROM %1 "
                                                         "ORDER BY T_NAME")
                                              .arg(db.tableName("CDOORCS")),
                                          {"T_NAME", "T_BUS", "T_ADDR", "T_DOORNO"})) {
        Door door{d[1].toInt(), d[2].toInt(), d[3].toInt(), d[1], d[2], d[3], d[0]};
        // The floor listing keeps only doors 0 and 4 of lift controllers; door 4 at bus 0, unit 3
        // stays only if CCONTCS listed (0, 3) with the lift model.
        if (floor && ((door.doorNo != 0 && door.doorNo != 4) || !lifts.count({door.bus, door.unit})))
            continue;
        doors.push_back(door);
    }
    std::map<QString, QString> zoneNames;
    if (!floor)
        for (const QStringList& z : queryRows(db, QStringLiteral("SELECT T_NAME, T_DESC FROM %1").arg(db.tableName("CTZ")),
                                              {"T_NAME", "T_DESC"}))
            zoneNames[z[0]] = z[1];

    std::vector<AccessLevelRow> rows;
    db::Query q(db, QStringLiteral("SELECT * FROM %1 ORDER BY T_NAME").arg(levelTable));
    q.open();
    // The record is used to check that a door's column exists before reading it, so a door whose
    // controller has no column gets an empty zone.
    const QSqlRecord rec = q.record();
    for (; !q.eof(); q.next()) {
        rows.push_back({true, q.fieldText("T_NAME").trimmed(), q.fieldText("T_DESC").trimmed(), {}, {}, {}, {}, {}});
        for (const Door& d : doors) {
            QString zone;
            if (d.bus >= 0 && d.bus <= maxBus && d.unit >= 0 && d.unit <= 15 && rec.indexOf(positionColumn(d.bus, d.unit)) >= 0) {
                const QString column = q.fieldText(positionColumn(d.bus, d.unit));
                // Each door owns two characters of the column: door n starts at offset 2n, so door
                // 2 reads characters 4 and 5. On floors, doors 0 and 4 map to places 0 and 1,
                // which are offsets 0 and 2.
                const int place = floor ? d.doorNo / 4 : d.doorNo;
                zone = column.mid(2 * place, 2).trimmed();
            }
            if (!floor) {
                const auto it = zoneNames.find(zone);
                // Only a non-empty code found in CTZ gains its description; a code "05" described
                // as "Office" becomes "05 [Office]".
                if (!zone.isEmpty() && it != zoneNames.end())
                    zone += QStringLiteral(" [") + it->second + QLatin1Char(']');
            }
            rows.push_back({false, {}, {}, d.busText, d.unitText, d.doorText, d.name, zone});
        }
    }
    return rows;
}

QString writeAccessLevelWorkTable(const QString& folder, const std::vector<AccessLevelRow>& rows)
{
    const QString path = QDir(folder).filePath(AccessLevelWorkFile);
    // The old file is removed so that create starts empty; level rows fill only code and
    // description, and door rows fill the other five fields.
    QFile::remove(path);
    dbf::Table t = dbf::Table::create(path, {{"T_ACCNO", dbf::FieldType::Character, 2},
                                             {"T_ACCDES", dbf::FieldType::Character, 30},
                                             {"T_BUSNO", dbf::FieldType::Character, 2},
                                             {"T_CONTNO", dbf::FieldType::Character, 2},
                                             {"T_DOORNO", dbf::FieldType::Character, 2},
                                             {"T_DRNAME", dbf::FieldType::Character, 12},
                                             {"T_TZNAME", dbf::FieldType::Character, 36}});
    for (const AccessLevelRow& r : rows)
        t.append({r.code, r.description, r.bus, r.unit, r.doorNo, r.doorName, r.zone});
    t.close();
    return path;
}

}  // namespace gv::client::reports
