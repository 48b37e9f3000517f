/*
 * Tells the server through the client link that controllers or doors changed. For controllers it
 * first reloads the link's controller table from every CCONTCS row.
 */
#include "config/ControllerNotices.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "link/client/ClientLink.h"

namespace gv::config {

void LinkControllerNotices::controllersChanged()
{
    db::Table t(m_module.database(), m_module.tableName(QStringLiteral("CCONTCS")));
    t.setIndexName(QStringLiteral("I_DNAME"));
    t.open();
    std::vector<link::ControllerRow> rows;
    for (; !t.eof(); t.next())
        rows.push_back({t.fieldText(QStringLiteral("T_BUSNO")), t.fieldText(QStringLiteral("T_ADDR")),
                        t.fieldText(QStringLiteral("T_NAME"))});
    // The link's table is refilled, in I_DNAME order and with bus and address as stored text,
    // before "SRC" goes out.
    m_link.controllers().load(rows);
    m_link.sendCommand(QLatin1String(ControllersCommand), QString(), false);
}

void LinkControllerNotices::doorsChanged()
{
    m_link.sendCommand(QLatin1String(DoorsCommand), QString(), false);
}

}  // namespace gv::config
