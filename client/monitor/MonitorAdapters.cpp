/*
 * Binds the monitor's interfaces to the real modules: ClientLinkMonitor passes each call straight
 * to the client link, and DataModuleMonitorTables reads and writes the data module's database.
 * Every table method opens its own cursor or query on each call, so no position or data is kept
 * between calls.
 */
#include "client/monitor/MonitorAdapters.h"

#include "client/GardovaDB.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Table.h"
#include "link/client/ClientLink.h"

namespace gv::client {

model::TOnlineTrans ClientLinkMonitor::takeNextTransaction()
{
    return m_link.takeNextTransaction();
}

void ClientLinkMonitor::sendCommand(const QString& code)
{
    // Commands go out with empty data text.
    m_link.sendCommand(code, QString(), false);
}

bool ClientLinkMonitor::isDroppedByServer() const
{
    return m_link.isDroppedByServer();
}

bool ClientLinkMonitor::isConnectionLost() const
{
    return m_link.isConnectionLost();
}

void ClientLinkMonitor::setRunning(bool running)
{
    m_link.setRunning(running);
}

link::ControllerStatusTable& ClientLinkMonitor::controllers()
{
    return m_link.controllers();
}

link::DoorNameTable& ClientLinkMonitor::doors()
{
    return m_link.doors();
}

bool DataModuleMonitorTables::databaseConnected()
{
    return m_module.checkConnection();
}

std::vector<DoorListEntry> DataModuleMonitorTables::doorList()
{
    db::Database& db = m_module.database();
    db::Table t(db, db.tableName(QStringLiteral("CDOORCS")));
    t.setIndexName(QStringLiteral("I_FNAME"));
    t.open();
    std::vector<DoorListEntry> out;
    // Rows come in I_FNAME index order and the fields are copied as stored, without the trimming
    // that cardUsers applies.
    for (; !t.eof(); t.next())
        out.push_back({t.fieldText(QStringLiteral("T_NAME")), t.fieldText(QStringLiteral("T_DESC")),
                       t.fieldText(QStringLiteral("T_BUS")), t.fieldText(QStringLiteral("T_ADDR")),
                       t.fieldText(QStringLiteral("T_DOORNO")), t.fieldText(QStringLiteral("T_SEC"))});
    return out;
}

std::vector<ControllerListEntry> DataModuleMonitorTables::controllerList()
{
    db::Database& db = m_module.database();
    db::Table sites(db, db.tableName(QStringLiteral("CSITE")));
    sites.setIndexName(QStringLiteral("I_ZNAME"));
    sites.open();
    db::Table t(db, db.tableName(QStringLiteral("CCONTCS")));
    t.setIndexName(QStringLiteral("I_DNAME"));
    t.open();
    std::vector<ControllerListEntry> out;
    for (; !t.eof(); t.next()) {
        const QString site = t.fieldText(QStringLiteral("T_SITE"));
        // Each controller's site is looked up by its T_SITE on the I_ZNAME index; a controller
        // whose site has no row stays in the list with an empty site type.
        const QString type = sites.findKey({site}) ? sites.fieldText(QStringLiteral("T_TYPE")) : QString();
        out.push_back({t.fieldText(QStringLiteral("T_NAME")), t.fieldText(QStringLiteral("T_BUSNO")),
                       t.fieldText(QStringLiteral("T_ADDR")), type, site});
    }
    return out;
}

bool DataModuleMonitorTables::setDoorSecurity(const QString& doorName, bool on)
{
    db::Database& db = m_module.database();
    db::Table t(db, db.tableName(QStringLiteral("CDOORCS")));
    t.setIndexName(QStringLiteral("I_FNAME"));
    t.open();
    // When the door has no row nothing is edited and no change is announced.
    if (!t.findKey({doorName}))
        return false;
    t.edit();
    t.setFieldText(QStringLiteral("T_SEC"), on ? QStringLiteral("Y") : QStringLiteral("N"));
    t.post();
    // The change is announced only after the post, so listeners of the door table see the new
    // T_SEC.
    m_module.announceChange(ClientTable::Door);
    return true;
}

std::optional<QByteArray> DataModuleMonitorTables::cardPhoto(const QString& cardNo)
{
    db::Database& db = m_module.database();
    db::Table t(db, db.tableName(QStringLiteral("CUSERCS")));
    t.setIndexName(QStringLiteral("I_CARDNO"));
    t.open();
    if (!t.findKey({cardNo}))
        return std::nullopt;
    // The bytes may be empty; TOnlinePhoto::offer treats an empty photo like a missing one.
    return t.fieldBytes(QStringLiteral("T_PHOTO"));
}

std::vector<CardUserEntry> DataModuleMonitorTables::cardUsers(CardUserList list, const QString& today)
{
    db::Database& db = m_module.database();
    QString sql = QStringLiteral("SELECT * FROM ") + db.tableName(QStringLiteral("CUSERCS"));
    // Installed adds no condition and lists every user; with today in "yyyy/mm/dd" form, a text
    // comparison of T_EDATE orders dates correctly.
    if (list == CardUserList::Expired)
        sql += QStringLiteral(" WHERE T_EDATE < ?");
    else if (list == CardUserList::Inactive)
        sql += QStringLiteral(" WHERE T_ACTIVE = ?");
    sql += QStringLiteral(" ORDER BY T_CARDNO");
    db::Query q(db, sql);
    // Each filtered list has exactly one placeholder, so the value is bound at index 0 to match
    // the condition added above.
    if (list == CardUserList::Expired)
        q.bind(0, today);
    else if (list == CardUserList::Inactive)
        q.bind(0, QStringLiteral("N"));
    q.open();
    std::vector<CardUserEntry> out;
    // Every column is trimmed before it goes into the entry.
    const auto text = [&q](const char* column) { return q.fieldText(QLatin1String(column)).trimmed(); };
    for (; !q.eof(); q.next())
        out.push_back({text("T_CARDNO"), text("T_STAFFC"), text("T_STAFFN"), text("T_DEPART"), text("T_TITLE"),
                       text("T_SDATE"), text("T_EDATE"), text("T_ACCESS"), text("T_ACTIVE")});
    return out;
}

}  // namespace gv::client
