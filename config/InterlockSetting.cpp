/*
 * Reads and writes a controller's door-interlocking switch, kept as T_INTER in the Controller
 * table. Any controller whose trimmed T_TYPE is not InterlockingModelCode is refused with an error
 * box. beginModify gives the dialog the stored switch; save writes "Y" or "N" and, if the user
 * agrees, hands one Interlock SendJob to the send-data window. Both look the row up by trimmed
 * name on their own, so save does not depend on beginModify having run first.
 */
#include "config/InterlockSetting.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "download/Lines.h"
#include "download/SendJob.h"

namespace gv::config {

using client::ClientTable;
using download::lines::codeNumber;

TInterlockSetting::TInterlockSetting(client::TGardovaDB& module, IMessageBoxes& boxes,
                                     download::ISendData& sendData)
    : m_module(module), m_boxes(boxes), m_send(sendData)
{
}

std::optional<bool> TInterlockSetting::beginModify(const QString& controllerName)
{
    db::Table& t = m_module.table(ClientTable::Controller);
    // An unknown name returns nothing without a message; only the wrong model shows one.
    if (!t.findKey({controllerName.trimmed()}))
        return std::nullopt;
    if (t.fieldText(QStringLiteral("T_TYPE")).trimmed() != InterlockingModelCode) {
        m_boxes.error(Title, OnlyN2Text);
        return std::nullopt;
    }
    // Only "Y" reads as on; blank or any other value reads as off.
    return t.fieldText(QStringLiteral("T_INTER")).trimmed() == u"Y";
}

bool TInterlockSetting::save(const QString& controllerName, bool on)
{
    db::Table& t = m_module.table(ClientTable::Controller);
    if (!t.findKey({controllerName.trimmed()}))
        return false;
    if (t.fieldText(QStringLiteral("T_TYPE")).trimmed() != InterlockingModelCode) {
        m_boxes.error(Title, OnlyN2Text);
        return false;
    }
    // findKey left the controller's row current, so edit and post change that row.
    t.edit();
    t.setFieldText(QStringLiteral("T_INTER"), on ? QStringLiteral("Y") : QStringLiteral("N"));
    t.post();
    if (m_boxes.ask(Title, SendNowText)) {
        download::SendJob job;
        job.operation = download::SendOp::Interlock;
        // Bus and unit come from the row's own T_BUSNO and T_ADDR columns, through codeNumber.
        job.bus = codeNumber(t.fieldText(QStringLiteral("T_BUSNO")));
        job.unit = codeNumber(t.fieldText(QStringLiteral("T_ADDR")));
        // Read back from the posted row: any value but "N" sends "1", so after this save it
        // follows on.
        job.extra = t.fieldText(QStringLiteral("T_INTER")).trimmed() != u"N" ? QStringLiteral("1") : QStringLiteral("0");
        m_send.run(job);
    }
    // True even when the user declines the send; the setting is already stored.
    return true;
}

}  // namespace gv::config
