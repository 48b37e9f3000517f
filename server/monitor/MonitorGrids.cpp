/*
 * Builds the text rows of the monitor's Door List and Controller List grids. The read functions
 * copy CDOORCS and CCONTCS rows, in index order, into plain entries. The row builders turn each
 * entry into one grid row, looking up the door's alarm flag or the controller's up/down state in
 * the model table by bus, address and door number. Fixed words go through the optional translator,
 * and the header lists give the column titles in the same order as the row cells.
 */
#include "server/monitor/MonitorGrids.h"

#include "common/db/Database.h"
#include "common/db/Table.h"
#include "common/model/TextChecks.h"

namespace gv::server {
namespace {

// With no translator set, the English text is returned unchanged.
QString translated(const GridTranslator& tr, const char* s)
{
    return tr ? tr(QLatin1String(s)) : QString::fromLatin1(s);
}

// Surrounding blanks are dropped before parsing, so padding in a stored field does not stop the
// parse. A field that gives no value leaves the row's state at its default ("No" or "Down").
std::optional<int> number(const QString& s)
{
    return model::digitsValue(s.trimmed());
}

}  // namespace

QStringList doorListHeaders()
{
    return {"No", "Door Name", "Description", "Bus", "Add", "Door", "Alarm", "Security"};
}

QStringList controllerListHeaders()
{
    return {"No", "Controller", "Bus", "Add", "Status", "Site"};
}

QString siteKindText(const QString& siteType)
{
    if (siteType == u"N")
        return QStringLiteral("Network Site");
    if (siteType == u"M")
        return QStringLiteral("Modem Site");
    return QStringLiteral("Local Site");
}

std::vector<QStringList> doorListRows(const std::vector<DoorListEntry>& doors, const model::DoorTable& table,
                                      const GridTranslator& tr)
{
    std::vector<QStringList> rows;
    rows.reserve(doors.size());
    int n = 0;
    for (const DoorListEntry& d : doors) {
        // The slot is looked up only when all three fields parse and pass DoorTable::valid. A
        // blank or out-of-range field therefore shows "No" and never reaches table.at.
        const auto bus = number(d.bus), unit = number(d.addr), door = number(d.doorNo);
        const bool alarm = bus && unit && door && model::DoorTable::valid(*bus, *unit, *door) &&
                           table.at(*bus, *unit, *door).alarm;
        // Row numbers count from 1 in list order. The bus, address and door cells keep the text as
        // read, not the parsed numbers.
        rows.push_back({QString::number(++n), d.name, d.desc, d.bus, d.addr, d.doorNo,
                        translated(tr, alarm ? "Yes" : "No"), translated(tr, d.security == u"Y" ? "On" : "Off")});
    }
    return rows;
}

std::vector<QStringList> controllerListRows(const std::vector<ControllerListEntry>& controllers,
                                            const model::ControllerTable& table, const GridTranslator& tr)
{
    std::vector<QStringList> rows;
    rows.reserve(controllers.size());
    int n = 0;
    for (const ControllerListEntry& c : controllers) {
        const auto bus = number(c.busNo), unit = number(c.addr);
        // A row the poll never accepts has no counters: it is shown down.
        const bool up = bus && unit && model::ControllerTable::valid(*bus, *unit) && !table.at(*bus, *unit).isDown();
        // The site kind is built in English first and then translated as a whole phrase.
        rows.push_back({QString::number(++n), c.name, c.busNo, c.addr, translated(tr, up ? "Up" : "Down"),
                        tr ? tr(siteKindText(c.siteType)) : siteKindText(c.siteType)});
    }
    return rows;
}

std::vector<DoorListEntry> readDoorList(db::Database& db)
{
    db::Table t(db, db.tableName(QStringLiteral("CDOORCS")));
    t.setIndexName(QStringLiteral("I_FNAME"));
    t.open();
    std::vector<DoorListEntry> out;
    for (; !t.eof(); t.next())
        out.push_back({t.fieldText("T_NAME"), t.fieldText("T_DESC"), t.fieldText("T_BUS"), t.fieldText("T_ADDR"),
                       t.fieldText("T_DOORNO"), t.fieldText("T_SEC")});
    return out;
}

std::vector<ControllerListEntry> readControllerList(db::Database& db)
{
    db::Table sites(db, db.tableName(QStringLiteral("CSITE")));
    sites.setIndexName(QStringLiteral("I_ZNAME"));
    sites.open();
    db::Table t(db, db.tableName(QStringLiteral("CCONTCS")));
    t.setIndexName(QStringLiteral("I_DNAME"));
    t.open();
    std::vector<ControllerListEntry> out;
    for (; !t.eof(); t.next()) {
        const QString site = t.fieldText("T_SITE");
        // A controller whose T_SITE has no CSITE row gets an empty type, which siteKindText shows
        // as "Local Site".
        const QString type = sites.findKey({site}) ? sites.fieldText("T_TYPE") : QString();
        out.push_back({t.fieldText("T_NAME"), t.fieldText("T_BUSNO"), t.fieldText("T_ADDR"), type});
    }
    return out;
}

}  // namespace gv::server
