/*
 * Reads and writes a door's entry and exit zone codes in the door table, finding the door by its
 * trimmed name. zones gives null for an unknown door; save gives false for one. save clamps each
 * zone, posts the row, and only then asks whether to send the door's anti-passback line.
 */
#include "config/AntiPassbackZones.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "config/ControllerList.h"
#include "config/DoorSettings.h"
#include "download/Lines.h"

#include <algorithm>

namespace gv::config {

using client::ClientTable;
using download::lines::codeNumber;

TAntiPassbackZones::TAntiPassbackZones(client::TGardovaDB& module, IMessageBoxes& boxes,
                                       download::ISendData& sendData)
    : m_module(module), m_boxes(boxes), m_send(sendData)
{
}

std::optional<std::pair<int, int>> TAntiPassbackZones::zones(const QString& doorName)
{
    db::Table& t = m_module.table(ClientTable::Door);
    if (!t.findKey({doorName.trimmed()}))
        return std::nullopt;
    // Both stored zone texts are turned into numbers by codeNumber, entry zone first.
    return std::pair{codeNumber(t.fieldText(QStringLiteral("T_INZONE"))),
                     codeNumber(t.fieldText(QStringLiteral("T_OUTZONE")))};
}

bool TAntiPassbackZones::save(const QString& doorName, int inZone, int outZone)
{
    db::Table& t = m_module.table(ClientTable::Door);
    const QString name = doorName.trimmed();
    if (!t.findKey({name}))
        return false;
    t.edit();
    // Out-of-range input is pulled into 0..HighestZone before two() formats it: 150 is stored as
    // 99 and -3 as 0.
    t.setFieldText(QStringLiteral("T_INZONE"), two(std::clamp(inZone, 0, HighestZone)));
    t.setFieldText(QStringLiteral("T_OUTZONE"), two(std::clamp(outZone, 0, HighestZone)));
    t.post();
    // The row is already posted, so declining the question still keeps the new zones, and save
    // still returns true.
    if (m_boxes.ask(Title, UpdateNowText))
        sendDoorLine(m_module, m_send, name, download::lines::DoorLineForm::AntiPassback);
    return true;
}

}  // namespace gv::config
