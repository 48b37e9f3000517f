/*
 * Applies the door rules for the CDOORCS table. A door takes the bus and address of the controller
 * found by tag name in CCONTCS. Its door number must lie within that model's range and be unique
 * for that bus and address. add writes default values into every column, overwrites them with the
 * editor's values, notifies IControllerNotices, and may send the door line through sendDoorLine.
 * read rebuilds the editor's DoorInput and finds the controller name by matching bus and address.
 */
#include "config/DoorList.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "config/ControllerList.h"
#include "config/ControllerNotices.h"
#include "config/DoorSettings.h"
#include "download/Lines.h"
#include "download/SendJob.h"

namespace gv::config {

using client::ClientTable;
using download::lines::codeNumber;

TDoorList::TDoorList(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData,
                     IControllerNotices& notices)
    : m_module(module), m_boxes(boxes), m_send(sendData), m_notices(notices)
{
}

std::optional<DoorController> TDoorList::controller(const QString& name)
{
    db::Table t(m_module.database(), m_module.tableName(QStringLiteral("CCONTCS")));
    t.setIndexName(QStringLiteral("I_DNAME"));
    t.open();
    if (!t.findKey({name.trimmed()}))
        return std::nullopt;
    DoorController c;
    c.name = t.fieldText(QStringLiteral("T_NAME")).trimmed();
    // T_BUSNO and T_ADDR are read as numbers, so a controller's padding does not need to match the
    // "two()" text stored on its doors.
    c.bus = codeNumber(t.fieldText(QStringLiteral("T_BUSNO")));
    c.unit = codeNumber(t.fieldText(QStringLiteral("T_ADDR")));
    c.model = t.fieldText(QStringLiteral("T_TYPE")).trimmed();
    // A model code outside the list gives 15 as the highest door number.
    c.highestDoor = highestDoorNumber(c.model);
    return c;
}

bool TDoorList::add(const DoorInput& door)
{
    const QString name = door.name.trimmed().left(NameWidth).trimmed();
    if (name.isEmpty()) {
        m_boxes.error(Title, BlankNameText);
        return false;
    }
    db::Table& t = m_module.table(ClientTable::Door);
    if (t.findKey({name})) {
        m_boxes.error(Title, name + u' ' + ExistText);
        return false;
    }
    const auto c = controller(door.controller);
    if (!c) {
        m_boxes.error(Title, NoControllerText);
        return false;
    }
    // Door numbers run 0..highestDoor, so a "Tavrin A4" controller (3) accepts 0..3 and refuses 4.
    if (door.doorNo < 0 || door.doorNo > c->highestDoor) {
        m_boxes.error(Title, DoorRangeText);
        return false;
    }
    db::Table all(m_module.database(), m_module.tableName(QStringLiteral("CDOORCS")));
    all.setIndexName(QStringLiteral("I_FNAME"));
    all.open();
    // Duplicates are matched on numeric bus, address and door number across all rows, so "3" and
    // "03" count as the same door.
    for (; !all.eof(); all.next()) {
        if (codeNumber(all.fieldText(QStringLiteral("T_BUS"))) == c->bus
            && codeNumber(all.fieldText(QStringLiteral("T_ADDR"))) == c->unit
            && codeNumber(all.fieldText(QStringLiteral("T_DOORNO"))) == door.doorNo) {
            m_boxes.error(Title, QStringLiteral("Door No %1 ").arg(door.doorNo) + DoorExistText);
            return false;
        }
    }
    t.insert();
    // Every new door starts from these column values; the writes after the loop, T_DOORNO, T_LOCK,
    // T_OPEN and T_MASTER among them, replace those defaults.
    const std::pair<const char*, const char*> defaults[] = {
        {"T_DOORNO", "00"}, {"T_INZONE", "00"}, {"T_OUTZONE", "00"}, {"T_LOCK", "05"}, {"T_OPEN", "10"},
        {"T_ALRTZ", "00"},  {"T_PINTZ", "00"},  {"T_CPINTZ", "00"},  {"T_PIN1TZ", "00"}, {"T_PIN2TZ", "00"},
        {"T_EBTZ", "01"},   {"T_SEC", "Y"},     {"T_PINM", "N"},     {"T_CPM", "N"},    {"T_COMM", "Y"},
        {"T_PIN1", "0000"}, {"T_PIN2", "0000"}, {"T_EMER", "3"},     {"T_EPIN", "8362"}, {"T_MASTER", "807219"}};
    for (const auto& [column, value] : defaults)
        t.setFieldText(QLatin1String(column), QLatin1String(value));
    t.setFieldText(QStringLiteral("T_NAME"), name);
    t.setFieldText(QStringLiteral("T_DESC"), door.description);
    t.setFieldText(QStringLiteral("T_BUS"), two(c->bus));
    t.setFieldText(QStringLiteral("T_ADDR"), two(c->unit));
    t.setFieldText(QStringLiteral("T_DOORNO"), two(door.doorNo));
    // Lock release is clamped to 0..15 and open time to 0..99 before padding, so a lock release of
    // 20 is stored as "15".
    t.setFieldText(QStringLiteral("T_LOCK"), two(std::clamp(door.lockRelease, 0, 15)));
    t.setFieldText(QStringLiteral("T_OPEN"), two(std::clamp(door.doorOpen, 0, 99)));
    t.setFieldText(QStringLiteral("T_MASTER"), door.masterPin);
    t.post();
    // The server learns of the new door whether or not it is sent now.
    m_notices.doorsChanged();
    if (m_boxes.ask(Title, DownloadNowText))
        sendDoor(name);
    return true;
}

bool TDoorList::modify(const DoorInput& door)
{
    db::Table& t = m_module.table(ClientTable::Door);
    // modify never touches T_NAME, T_BUS, T_ADDR or T_DOORNO; a name that is not found returns
    // false with no message.
    const QString name = door.name.trimmed();
    if (!t.findKey({name}))
        return false;
    t.edit();
    t.setFieldText(QStringLiteral("T_DESC"), door.description);
    t.setFieldText(QStringLiteral("T_LOCK"), two(std::clamp(door.lockRelease, 0, 15)));
    t.setFieldText(QStringLiteral("T_OPEN"), two(std::clamp(door.doorOpen, 0, 99)));
    t.setFieldText(QStringLiteral("T_MASTER"), door.masterPin);
    t.post();
    if (m_boxes.ask(Title, UpdateNowText))
        sendDoor(name);
    return true;
}

bool TDoorList::remove(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Door);
    // An empty table gets a message, but an unknown name returns false silently.
    if (t.isEmpty()) {
        m_boxes.error(Title, NoDoorText);
        return false;
    }
    if (!t.findKey({name.trimmed()}))
        return false;
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    // Unlike add, nothing is sent to the controller here; only the server is told.
    m_notices.doorsChanged();
    return true;
}

std::optional<DoorInput> TDoorList::read(const QString& name)
{
    db::Table& t = m_module.table(ClientTable::Door);
    if (!t.findKey({name.trimmed()}))
        return std::nullopt;
    DoorInput d;
    d.name = t.fieldText(QStringLiteral("T_NAME")).trimmed();
    d.description = t.fieldText(QStringLiteral("T_DESC")).trimmed();
    d.bus = codeNumber(t.fieldText(QStringLiteral("T_BUS")));
    d.unit = codeNumber(t.fieldText(QStringLiteral("T_ADDR")));
    d.doorNo = codeNumber(t.fieldText(QStringLiteral("T_DOORNO")));
    d.lockRelease = codeNumber(t.fieldText(QStringLiteral("T_LOCK")));
    d.doorOpen = codeNumber(t.fieldText(QStringLiteral("T_OPEN")));
    d.masterPin = t.fieldText(QStringLiteral("T_MASTER")).trimmed();
    // The controller at the door's bus and address, by name.
    db::Table c(m_module.database(), m_module.tableName(QStringLiteral("CCONTCS")));
    c.setIndexName(QStringLiteral("I_DNAME"));
    c.open();
    // Stops at the first controller with the door's bus and address; if none matches, controller
    // stays empty.
    for (; !c.eof(); c.next())
        if (codeNumber(c.fieldText(QStringLiteral("T_BUSNO"))) == d.bus
            && codeNumber(c.fieldText(QStringLiteral("T_ADDR"))) == d.unit) {
            d.controller = c.fieldText(QStringLiteral("T_NAME")).trimmed();
            break;
        }
    return d;
}

void TDoorList::listClosed()
{
    m_notices.doorsChanged();
}

bool TDoorList::sendDoor(const QString& name)
{
    // Always sends the Full form of the door line.
    return sendDoorLine(m_module, m_send, name, download::lines::DoorLineForm::Full);
}

}  // namespace gv::config
