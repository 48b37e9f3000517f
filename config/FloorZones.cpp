/*
 * Keeps the floor zones of the FloorZone table, each a code, a description and six START/END
 * ranges, and passes every change on to the lift controllers. add and modify check the ranges,
 * write the row through write(), and then ask before sending the stored row with sendCurrent.
 * remove sends its delete line without asking. refuseFixed guards changes and deletes, leaving the
 * table on the zone's row. sendToLiftControllers is also used for floor access levels.
 */
#include "config/FloorZones.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/AccessLevels.h"
#include "config/TimeSetSend.h"
#include "download/Lines.h"

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

// The range index counts from 0, so range 0 maps to the column ending in number2(1), and the six
// ranges use suffixes 1 to 6.
QString column(const char* base, int range)
{
    return QLatin1String(base) + lines::number2(range + 1);
}

}  // namespace

bool sendToLiftControllers(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
                           download::SendOp operation, const std::function<QString(int bus, int unit)>& payload)
{
    download::SendJob job;
    job.operation = operation;
    for (const LevelController& c : levelControllers(module))
        if (c.lift)
            job.lines << lines::controllerPrefix(c.name, c.bus, c.unit) + payload(c.bus, c.unit);
    if (job.lines.isEmpty()) {
        boxes.notice(TAccessLevels::SendTitle, NoControllerText);
        return false;
    }
    // The result is true once the job has been handed over; the outcome of the run itself is not
    // returned.
    send.run(job);
    return true;
}

TFloorZones::TFloorZones(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send)
    : m_module(module), m_boxes(boxes), m_send(send)
{
}

QStringList TFloorZones::floorTexts()
{
    QStringList out;
    for (int i = 0; i < 100; ++i)
        out << lines::number2(i);
    return out;
}

QString TFloorZones::rangeText(const QString& start, const QString& end)
{
    return start.trimmed() + QStringLiteral(" to ") + end.trimmed();
}

bool TFloorZones::rangesValid(const FloorZoneInput& input)
{
    for (int i = 0; i < 6; ++i) {
        // Ranges are compared as integers after trimming, and blank text reads as 0. Equal ends
        // pass, but "From 05, To 03" is refused at the first bad range.
        if (input.to[i].trimmed().toInt() < input.from[i].trimmed().toInt()) {
            m_boxes.notice(Title, RangeText);
            return false;
        }
    }
    return true;
}

bool TFloorZones::add(const FloorZoneInput& input)
{
    bool ok = false;
    const int n = input.code.trimmed().toInt(&ok);
    // A blank or non-numeric code fails toInt and gets the blank-field notice; codes outside 0-99
    // get the same notice.
    if (!ok || n < 0 || n > 99) {
        m_boxes.notice(Title, BlankCodeText);
        return false;
    }
    if (!rangesValid(input))
        return false;
    const QString code = lines::number2(n);
    db::Table& t = m_module.table(ClientTable::FloorZone);
    // The duplicate check uses the normalised code, so a typed "2" collides with a stored
    // number2(2).
    if (t.findKey({code})) {
        m_boxes.notice(Title, u'[' + code + QStringLiteral(" ] ") + ExistsText);
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), code);
    write(input);
    if (m_boxes.ask(Title, AddSendText))
        sendCurrent();
    return true;
}

bool TFloorZones::refuseFixed(const QString& code, const QString& text)
{
    if (code.trimmed().isEmpty())
        return true;
    const QString c = lines::code2(code);
    if (c == u"00" || c == u"01") {
        m_boxes.notice(Title, text);
        return true;
    }
    return !m_module.table(ClientTable::FloorZone).findKey({c});
}

std::optional<FloorZoneInput> TFloorZones::zoneOf(const QString& code)
{
    db::Table& t = m_module.table(ClientTable::FloorZone);
    if (code.trimmed().isEmpty() || !t.findKey({lines::code2(code)}))
        return std::nullopt;
    FloorZoneInput in;
    in.code = lines::code2(code);
    in.description = t.fieldText(QStringLiteral("T_DESC")).trimmed();
    for (int i = 0; i < 6; ++i) {
        in.from[i] = lines::code2(t.fieldText(column("START", i)));
        in.to[i] = lines::code2(t.fieldText(column("END", i)));
    }
    return in;
}

std::optional<FloorZoneInput> TFloorZones::beginModify(const QString& code)
{
    if (refuseFixed(code, FixedChangeText))
        return std::nullopt;
    // zoneOf looks the code up again; refuseFixed has already refused the fixed, blank and unknown
    // codes.
    return zoneOf(code);
}

bool TFloorZones::modify(const FloorZoneInput& input)
{
    // refuseFixed runs before edit so that the edit lands on the found row; write() then posts it.
    if (refuseFixed(input.code, FixedChangeText) || !rangesValid(input))
        return false;
    m_module.table(ClientTable::FloorZone).edit();
    write(input);
    if (m_boxes.ask(Title, AddSendText))
        sendCurrent();
    return true;
}

bool TFloorZones::remove(const QString& code)
{
    if (refuseFixed(code, FixedDeleteText))
        return false;
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    const QString c = lines::code2(code);
    // Unlike add and modify, a delete is sent to the lift controllers without asking.
    m_module.table(ClientTable::FloorZone).remove();
    // As long as the line of a zone, well within what the operation carries.
    const QString line = lines::floorZoneDeleteLine(c);
    sendToLiftControllers(m_module, m_boxes, m_send, download::SendOp::AllFloorZone,
                          [&](int, int) { return line; });
    return true;
}

// The caller must already have put the table into insert or edit mode; this writes the
// description, cut to 30 characters, and the normalised range codes, then posts.
void TFloorZones::write(const FloorZoneInput& input)
{
    db::Table& t = m_module.table(ClientTable::FloorZone);
    t.setFieldText(QStringLiteral("T_DESC"), input.description.left(30));
    for (int i = 0; i < 6; ++i) {
        t.setFieldText(column("START", i), lines::code2(input.from[i]));
        t.setFieldText(column("END", i), lines::code2(input.to[i]));
    }
    t.post();
}

void TFloorZones::sendCurrent()
{
    // The line is built from the table's current row, which is the row just posted, and the same
    // line goes to every lift controller.
    const QString line = lines::floorZoneLine(download::fieldsOf(m_module.table(ClientTable::FloorZone)));
    sendToLiftControllers(m_module, m_boxes, m_send, download::SendOp::AllFloorZone,
                          [&](int, int) { return line; });
}

}  // namespace gv::config
