/*
 * Reads, writes and sends the global door parameters. read and save work on the first row of the
 * Param table and store the three flags as "Y"/"N". sendToControllers opens its own tables by
 * name, one for the parameter row and one for the controllers in I_DNAME order, and sends each
 * controller its prefix followed by one shared global line.
 */
#include "config/GlobalDoorSetting.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "download/Lines.h"
#include "download/SendJob.h"

namespace gv::config {

using client::ClientTable;
using download::lines::codeNumber;

TGlobalDoorSetting::TGlobalDoorSetting(client::TGardovaDB& module, IMessageBoxes& boxes,
                                       download::ISendData& sendData)
    : m_module(module), m_boxes(boxes), m_send(sendData)
{
}

std::optional<GlobalDoorSettings> TGlobalDoorSetting::read()
{
    db::Table& t = m_module.table(ClientTable::Param);
    t.first();
    if (t.eof())
        return std::nullopt;
    GlobalDoorSettings g;
    // Any text that starts with "Y" reads as on; blank or other text reads as off.
    g.antiPassback = t.fieldText(QStringLiteral("T_ANTIPB")).startsWith(u'Y');
    g.checkExpiry = t.fieldText(QStringLiteral("T_CHKEXPR")).startsWith(u'Y');
    g.cardLockOut = t.fieldText(QStringLiteral("T_LO")).startsWith(u'Y');
    g.facilityCode = t.fieldText(QStringLiteral("T_CUST")).trimmed();
    // The ten auto pins and their time zones sit in T_PIN1-T_PIN10 and T_PIN1TZ-T_PIN10TZ.
    for (int i = 0; i < 10; ++i) {
        g.autoPins[std::size_t(i)] = t.fieldText(QStringLiteral("T_PIN%1").arg(i + 1)).trimmed();
        g.autoPinTimeZones[std::size_t(i)] = t.fieldText(QStringLiteral("T_PIN%1TZ").arg(i + 1)).trimmed();
    }
    return g;
}

bool TGlobalDoorSetting::save(const GlobalDoorSettings& g)
{
    db::Table& t = m_module.table(ClientTable::Param);
    // On an empty table a first row is inserted; otherwise the first row is overwritten.
    t.first();
    if (t.eof())
        t.insert();
    else
        t.edit();
    const auto yn = [](bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); };
    t.setFieldText(QStringLiteral("T_ANTIPB"), yn(g.antiPassback));
    t.setFieldText(QStringLiteral("T_CHKEXPR"), yn(g.checkExpiry));
    t.setFieldText(QStringLiteral("T_LO"), yn(g.cardLockOut));
    t.setFieldText(QStringLiteral("T_CUST"), g.facilityCode);
    for (int i = 0; i < 10; ++i) {
        t.setFieldText(QStringLiteral("T_PIN%1").arg(i + 1), g.autoPins[std::size_t(i)]);
        t.setFieldText(QStringLiteral("T_PIN%1TZ").arg(i + 1), g.autoPinTimeZones[std::size_t(i)]);
    }
    t.post();
    // The result is true whether or not the user sends now.
    if (m_boxes.ask(Title, UpdateNowText))
        sendToControllers();
    return true;
}

bool TGlobalDoorSetting::sendToControllers()
{
    db::Table param(m_module.database(), m_module.tableName(QStringLiteral("CPARAMCS")));
    param.open();
    // With no parameter row the global part is empty, and each line carries only its controller
    // prefix.
    const QString global = param.eof() ? QString() : download::lines::globalLine(download::fieldsOf(param));

    db::Table c(m_module.database(), m_module.tableName(QStringLiteral("CCONTCS")));
    c.setIndexName(QStringLiteral("I_DNAME"));
    c.open();
    download::SendJob job;
    job.operation = download::SendOp::AllGlobalSetting;
    // Every controller row gets a line, whether it is a lift controller or not.
    for (; !c.eof(); c.next()) {
        // The line (16 + 68) is shorter than the operation's payload and goes as built.
        job.lines << download::lines::controllerPrefix(c.fieldText(QStringLiteral("T_NAME")),
                                                       codeNumber(c.fieldText(QStringLiteral("T_BUSNO"))),
                                                       codeNumber(c.fieldText(QStringLiteral("T_ADDR"))))
                         + global;
    }
    if (job.lines.isEmpty()) {
        m_boxes.error(Title, NoControllerText);
        return false;
    }
    // Unlike the floor sends, this returns the run's own result, so a cancelled run gives false.
    return m_send.run(job);
}

}  // namespace gv::config
