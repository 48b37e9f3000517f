/*
 * Reads, shows, edits and sends a door's security settings stored in CDOORCS. withBlanksAsNone
 * wraps a column reader so that blank time-zone and PIN columns read as "00" and "0000". fromRow
 * turns such a reader into DoorSettings, and panel turns those into display words. save writes the
 * settings back and may send the door line. chooseTimeZone checks a picked zone code against the
 * model of the door's controller, found by bus and address in CCONTCS.
 */
#include "config/DoorSettings.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "config/ControllerList.h"
#include "download/SendJob.h"

namespace gv::config {

using client::ClientTable;
using download::lines::codeNumber;

namespace {

// The T_TYPE of list position 8, "Korvex-16"; only doors on such a controller accept zone codes of
// 100 and up.
constexpr char Korvex16Code[] = "8";

QString yn(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

bool startsY(const QString& s)
{
    // Only an uppercase leading Y counts as on, so "y", " Y" or blank all read as off.
    return s.startsWith(u'Y');
}

QString onOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

// The model code of the controller at the door's bus and address.
QString controllerModelOf(client::TGardovaDB& module, int bus, int unit)
{
    db::Table c(module.database(), module.tableName(QStringLiteral("CCONTCS")));
    c.setIndexName(QStringLiteral("I_DNAME"));
    c.open();
    // Returns the model of the first controller with that bus and address, or an empty string when
    // none matches.
    for (; !c.eof(); c.next())
        if (codeNumber(c.fieldText(QStringLiteral("T_BUSNO"))) == bus
            && codeNumber(c.fieldText(QStringLiteral("T_ADDR"))) == unit)
            return c.fieldText(QStringLiteral("T_TYPE")).trimmed();
    return {};
}

}  // namespace

download::Fields withBlanksAsNone(download::Fields door)
{
    return [door = std::move(door)](const QString& column) {
        const QString v = door(column);
        // Non-blank values pass through untouched, spaces included; a blank in any column not
        // handled below, such as T_PINTZ or T_EPIN, is returned unchanged.
        if (!v.trimmed().isEmpty())
            return v;
        static const QStringList zones{QStringLiteral("T_ALRTZ"), QStringLiteral("T_CPINTZ"), QStringLiteral("T_PIN1TZ"),
                                       QStringLiteral("T_PIN2TZ"), QStringLiteral("T_EBTZ")};
        if (zones.contains(column))
            return QStringLiteral("00");
        if (column == u"T_PIN1" || column == u"T_PIN2")
            return QStringLiteral("0000");
        return v;
    };
}

bool sendDoorLine(client::TGardovaDB& module, download::ISendData& sendData, const QString& doorName,
                  download::lines::DoorLineForm form)
{
    db::Table t(module.database(), module.tableName(QStringLiteral("CDOORCS")));
    t.setIndexName(QStringLiteral("I_FNAME"));
    t.open();
    // Uses its own CDOORCS table on I_FNAME to look up the trimmed name; a door that is not found
    // returns false and nothing is sent.
    if (!t.findKey({doorName.trimmed()}))
        return false;
    download::SendJob job;
    job.operation = download::SendOp::DoorParameter;
    job.bus = codeNumber(t.fieldText(QStringLiteral("T_BUS")));
    job.unit = codeNumber(t.fieldText(QStringLiteral("T_ADDR")));
    job.lines << download::lines::doorLine(withBlanksAsNone(download::fieldsOf(t)), form);
    return sendData.run(job);
}

QString emergencyText(int mode)
{
    switch (mode) {
    case 2: return QStringLiteral("Facility Code");
    case 3: return QStringLiteral("Auto Pin");
    // Any mode other than 2 or 3 shows as lock release, matching fromRow, which reads such values
    // as 1.
    default: return QStringLiteral("Lock Release");
    }
}

int nextEmergency(int mode)
{
    // Cycles 1 to 2 to 3 and back to 1; any other value goes to 2.
    return mode == 2 ? 3 : mode == 3 ? 1 : 2;
}

TDoorSettings::TDoorSettings(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData)
    : m_module(module), m_boxes(boxes), m_send(sendData)
{
}

DoorSettings TDoorSettings::fromRow(const download::Fields& stored)
{
    const download::Fields door = withBlanksAsNone(stored);
    DoorSettings s;
    s.security = startsY(door(QStringLiteral("T_SEC")));
    s.pinMode = startsY(door(QStringLiteral("T_PINM")));
    s.cardPinMode = startsY(door(QStringLiteral("T_CPM")));
    s.commonPin = startsY(door(QStringLiteral("T_COMM")));
    const QString e = door(QStringLiteral("T_EMER")).trimmed();
    // Only "2" and "3" are kept; any other stored T_EMER, blank included, reads as 1.
    s.emergency = e == u"2" ? 2 : e == u"3" ? 3 : 1;
    s.localPin1 = door(QStringLiteral("T_PIN1")).trimmed();
    s.localPin2 = door(QStringLiteral("T_PIN2")).trimmed();
    s.emergencyPin = door(QStringLiteral("T_EPIN")).trimmed();
    s.autoLockReleaseTz = door(QStringLiteral("T_ALRTZ")).trimmed();
    s.cardPinTz = door(QStringLiteral("T_CPINTZ")).trimmed();
    s.localPin1Tz = door(QStringLiteral("T_PIN1TZ")).trimmed();
    s.localPin2Tz = door(QStringLiteral("T_PIN2TZ")).trimmed();
    s.exitButtonTz = door(QStringLiteral("T_EBTZ")).trimmed();
    return s;
}

DoorSettingsPanel TDoorSettings::panel(const download::Fields& door)
{
    const DoorSettings s = fromRow(door);
    return {onOff(s.security), onOff(s.pinMode), onOff(s.cardPinMode),
            s.commonPin ? QStringLiteral("Yes") : QStringLiteral("No"), emergencyText(s.emergency),
            s.localPin1, s.localPin2, s.emergencyPin, s.autoLockReleaseTz, s.cardPinTz, s.localPin1Tz,
            s.localPin2Tz, s.exitButtonTz};
}

std::optional<DoorSettings> TDoorSettings::read(const QString& doorName)
{
    db::Table& t = m_module.table(ClientTable::Door);
    if (!t.findKey({doorName.trimmed()}))
        return std::nullopt;
    return fromRow(download::fieldsOf(t));
}

std::optional<QString> TDoorSettings::chooseTimeZone(const QString& doorName, int code)
{
    if (code < 0)
        return std::nullopt;
    // A door that is not found, or that has no controller at its bus and address, gets an empty
    // model and is refused with a message. An accepted code keeps all its digits, e.g. 120 gives
    // "120", while codes below 100 are padded, e.g. 7 gives "07".
    if (code >= 100) {
        db::Table& t = m_module.table(ClientTable::Door);
        const bool found = t.findKey({doorName.trimmed()});
        const QString model = found ? controllerModelOf(m_module, codeNumber(t.fieldText(QStringLiteral("T_BUS"))),
                                                        codeNumber(t.fieldText(QStringLiteral("T_ADDR"))))
                                    : QString();
        if (model != QLatin1String(Korvex16Code)) {
            m_boxes.error(Title, InvalidTimeZoneText);
            return std::nullopt;
        }
        return QString::number(code);
    }
    return two(code);
}

bool TDoorSettings::save(const QString& doorName, const DoorSettings& s)
{
    db::Table& t = m_module.table(ClientTable::Door);
    const QString name = doorName.trimmed();
    if (!t.findKey({name}))
        return false;
    // All five zones are checked, trimmed, before edit starts, so one zone wider than two
    // characters leaves the row unchanged.
    for (const QString* zone : {&s.autoLockReleaseTz, &s.cardPinTz, &s.localPin1Tz, &s.localPin2Tz, &s.exitButtonTz})
        if (zone->trimmed().size() > 2) {
            m_boxes.error(Title, ZoneTooWideText.arg(zone->trimmed()));
            return false;
        }
    t.edit();
    t.setFieldText(QStringLiteral("T_SEC"), yn(s.security));
    t.setFieldText(QStringLiteral("T_PINM"), yn(s.pinMode));
    t.setFieldText(QStringLiteral("T_CPM"), yn(s.cardPinMode));
    t.setFieldText(QStringLiteral("T_COMM"), yn(s.commonPin));
    // The emergency mode is clamped to 1..3 and stored as a single digit.
    t.setFieldText(QStringLiteral("T_EMER"), QString::number(std::clamp(s.emergency, 1, 3)));
    t.setFieldText(QStringLiteral("T_PIN1"), s.localPin1);
    t.setFieldText(QStringLiteral("T_PIN2"), s.localPin2);
    t.setFieldText(QStringLiteral("T_EPIN"), s.emergencyPin);
    t.setFieldText(QStringLiteral("T_ALRTZ"), s.autoLockReleaseTz);
    t.setFieldText(QStringLiteral("T_CPINTZ"), s.cardPinTz);
    t.setFieldText(QStringLiteral("T_PIN1TZ"), s.localPin1Tz);
    t.setFieldText(QStringLiteral("T_PIN2TZ"), s.localPin2Tz);
    t.setFieldText(QStringLiteral("T_EBTZ"), s.exitButtonTz);
    // T_PINTZ is reset to "00" on every save, since DoorSettings holds no value for it.
    t.setFieldText(QStringLiteral("T_PINTZ"), QStringLiteral("00"));
    t.post();
    // Sending is offered only after post, so the line is built from the saved row.
    if (m_boxes.ask(Title, UpdateNowText))
        sendDoorLine(m_module, m_send, name, download::lines::DoorLineForm::Full);
    return true;
}

}  // namespace gv::config
