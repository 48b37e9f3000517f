/*
 * Keeps the floor access levels of the FloorAccess table, where each row, keyed by a level code,
 * holds one text column per controller (buses 0-1, units 0-15) and the lift panels at door 0 and
 * door 4 read their floor zone from that column. Every change to a stored level first passes
 * refuseFixed, which relies on findKey leaving the table on the found row, so the edit, fieldText
 * or remove that follows acts on that level. After an add, a panel change or a delete, the user is
 * asked, and the level's line or its delete line goes to the lift controllers through
 * sendToLiftControllers.
 */
#include "config/FloorAccess.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/FloorZones.h"
#include "download/Lines.h"

#include <algorithm>

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

// Characters 1-2 for the panel at door 0, 3-4 for the panel at door 4.
int panelIndex(const LevelDoorRow& panel)
{
    // Any other door gives -1, which callers read as "not a floor panel": setPanelZone refuses it
    // and floorPanelRows skips it. For example, door 4 gives index 1, the second pair of
    // characters.
    return panel.doorNo == 4 ? 1 : panel.doorNo == 0 ? 0 : -1;
}

}  // namespace

TFloorAccess::TFloorAccess(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send)
    : m_module(module), m_boxes(boxes), m_send(send)
{
}

bool TFloorAccess::isFree(int number)
{
    db::Table& t = m_module.table(ClientTable::FloorAccess);
    // Both the two-digit key and the plain decimal text are looked up, so a number stored in
    // either form counts as taken.
    if (t.findKey({lines::number2(number)}) || t.findKey({QString::number(number)})) {
        m_boxes.notice(Title, u'[' + QString::number(number) + QStringLiteral("] ") + TAccessLevels::InUseText);
        return false;
    }
    return true;
}

bool TFloorAccess::add(int number, const QString& description)
{
    // 0 and 1 are the fixed levels, and numbers above 99 do not fit the key, so both are refused
    // without a notice; only a taken number shows one.
    if (number < 2 || number > 99 || !isFree(number))
        return false;
    db::Table& t = m_module.table(ClientTable::FloorAccess);
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), lines::number2(number));
    t.setFieldText(QStringLiteral("T_DESC"), description.left(30));
    // All 32 controller columns of a new level start as eight zeros.
    for (int bus = 0; bus <= 1; ++bus)
        for (int unit = 0; unit < 16; ++unit)
            t.setFieldText(lines::controllerColumn(bus, unit), QString(ColumnWidth, u'0'));
    t.post();
    if (m_boxes.ask(Title, TAccessLevels::AddSendText))
        sendLevel(lines::number2(number));
    return true;
}

// True means refused. A blank or unknown code is refused silently, while "00" and "01" show the
// given text. False only when the level was found, with the table left on its row.
bool TFloorAccess::refuseFixed(const QString& code, const QString& text)
{
    if (code.trimmed().isEmpty())
        return true;
    const QString c = lines::code2(code);
    if (c == u"00" || c == u"01") {
        m_boxes.notice(Title, text);
        return true;
    }
    return !m_module.table(ClientTable::FloorAccess).findKey({c});
}

std::optional<QString> TFloorAccess::beginModify(const QString& code)
{
    if (refuseFixed(code, TAccessLevels::FixedEditText))
        return std::nullopt;
    return m_module.table(ClientTable::FloorAccess).fieldText(QStringLiteral("T_DESC")).trimmed();
}

bool TFloorAccess::modify(const QString& code, const QString& description)
{
    if (refuseFixed(code, TAccessLevels::FixedEditText))
        return false;
    db::Table& t = m_module.table(ClientTable::FloorAccess);
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), description.left(30));
    t.post();
    return true;
}

std::optional<int> TFloorAccess::beginPanelChange(const QString& code, const LevelDoorRow& panel)
{
    if (refuseFixed(code, TAccessLevels::FixedChangeText))
        return std::nullopt;
    const db::Table& t = m_module.table(ClientTable::FloorAccess);
    // The zone comes from this panel's characters of its controller's column in the row that
    // refuseFixed positioned.
    return columnCode(levelColumnText(t, panel.bus, panel.unit), panelIndex(panel));
}

bool TFloorAccess::setPanelZone(const QString& code, const LevelDoorRow& panel, int zone)
{
    if (refuseFixed(code, TAccessLevels::FixedChangeText))
        return false;
    db::Table& t = m_module.table(ClientTable::FloorAccess);
    const QString column = lines::controllerColumn(panel.bus, panel.unit);
    // A door other than 0 or 4, or a controller with no column in the table, is refused without a
    // notice.
    if (panelIndex(panel) < 0 || t.definition().columnIndex(column) < 0)
        return false;
    t.edit();
    // Only this panel's part of the eight-character column is rewritten; the other panel's zone is
    // kept.
    t.setFieldText(column, withColumnCode(t.fieldText(column), ColumnWidth, panelIndex(panel), zone));
    t.post();
    if (m_boxes.ask(Title, TAccessLevels::UpdateSendText))
        sendLevel(code);
    return true;
}

bool TFloorAccess::remove(const QString& code)
{
    if (refuseFixed(code, TAccessLevels::FixedDeleteText))
        return false;
    if (!m_boxes.ask(Title, TAccessLevels::ConfirmDeleteText))
        return false;
    const QString line = lines::floorAccessDeleteLine(code);
    // The row removed is the one refuseFixed found; the delete line carries only the code and goes
    // to every lift controller under the same operation as the level lines.
    m_module.table(ClientTable::FloorAccess).remove();
    if (m_boxes.ask(Title, TAccessLevels::DeleteSendText))
        sendToLiftControllers(m_module, m_boxes, m_send, download::SendOp::AllFloorAccess,
                              [&](int, int) { return line; });
    return true;
}

std::vector<LevelDoorRow> TFloorAccess::panelRows(const QString& code)
{
    return floorPanelRows(m_module, code);
}

std::vector<LevelDoorRow> floorPanelRows(client::TGardovaDB& module, const QString& code)
{
    std::vector<std::pair<int, int>> lifts;
    for (const LevelController& c : levelControllers(module))
        if (c.lift)
            lifts.emplace_back(c.bus, c.unit);
    db::Table& t = module.table(ClientTable::FloorAccess);
    // When the code is blank or unknown, every panel shows zone 0.
    const bool found = !code.trimmed().isEmpty() && t.findKey({lines::code2(code)});
    std::vector<LevelDoorRow> rows;
    for (LevelDoorRow d : levelDoors(module)) {
        if (panelIndex(d) < 0 || std::find(lifts.begin(), lifts.end(), std::pair(d.bus, d.unit)) == lifts.end())
            continue;
        // Rows are numbered from 1 in the order levelDoors returns them; for example, a lift
        // controller with doors 0 and 4 adds two consecutive rows.
        d.number = int(rows.size()) + 1;
        d.code = found ? columnCode(levelColumnText(t, d.bus, d.unit), panelIndex(d)) : 0;
        rows.push_back(d);
    }
    return rows;
}

bool TFloorAccess::sendLevel(const QString& code)
{
    db::Table& t = m_module.table(ClientTable::FloorAccess);
    // An unknown level returns false without a message.
    if (!t.findKey({lines::code2(code)}))
        return false;
    // The row's fields are copied once, and each controller's line is then built from its own
    // column inside the callback.
    const download::Fields level = download::fieldsOf(t);
    return sendToLiftControllers(m_module, m_boxes, m_send, download::SendOp::AllFloorAccess,
                                 [&](int bus, int unit) { return lines::floorAccessLine(level, bus, unit); });
}

}  // namespace gv::config
