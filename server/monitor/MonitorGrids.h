#pragma once

#include "common/model/ControllerTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace gv::db {
class Database;
}

namespace gv::server {

// One CDOORCS row as the Door List shows it.
struct DoorListEntry {
    QString name, desc, bus, addr, doorNo, security;  // T_NAME, T_DESC, T_BUS, T_ADDR, T_DOORNO, T_SEC
};

// One CCONTCS row as the Controller List shows it, with its site's T_TYPE.
struct ControllerListEntry {
    QString name, busNo, addr, siteType;
};

using GridTranslator = std::function<QString(const QString&)>;

QStringList doorListHeaders();
QStringList controllerListHeaders();

// Row number, name, description, bus, address, door, "Yes"/"No" (alarm flag of
// that slot) and "On"/"Off" (T_SEC "Y").
std::vector<QStringList> doorListRows(const std::vector<DoorListEntry>& doors, const model::DoorTable& table,
                                      const GridTranslator& tr = {});
// Row number, name, bus, address, "Up"/"Down" and the site kind.
std::vector<QStringList> controllerListRows(const std::vector<ControllerListEntry>& controllers,
                                            const model::ControllerTable& table, const GridTranslator& tr = {});
// "Network Site" (T_TYPE "N"), "Modem Site" ("M") or "Local Site".
QString siteKindText(const QString& siteType);

// The rows in the order of the tables' indexes (I_FNAME, I_DNAME).
std::vector<DoorListEntry> readDoorList(db::Database& db);
std::vector<ControllerListEntry> readControllerList(db::Database& db);

}  // namespace gv::server
