#include "config/TimeZones.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetCache.h"
#include "config/TimeSetSend.h"
#include "download/Lines.h"

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

std::optional<int> codeOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 2 || n > 99)
        return std::nullopt;
    return n;
}

// A stored code as two digits ("5" is "05"); other texts trimmed.
QString normalCode(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= 0 && n <= 99 ? lines::number2(n) : t;
}

}  // namespace

TTimeZones::TTimeZones(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send)
    : m_module(module), m_boxes(boxes), m_send(send)
{
}

QStringList TTimeZones::dayCodes()
{
    m_module.openTable(ClientTable::TimeSet);
    db::Table& t = m_module.table(ClientTable::TimeSet);
    QStringList codes{QStringLiteral("00")};
    for (t.first(); !t.eof(); t.next()) {
        const QString c = t.fieldText(QStringLiteral("T_NAME")).trimmed();
        const int n = lines::codeNumber(c);
        if (n >= 1 && n <= 99 && c.size() == 2)
            codes << c;
    }
    return codes;
}

bool TTimeZones::add(const TimeZoneInput& input)
{
    const std::optional<int> n = codeOf(input.code);
    if (!n) {
        m_boxes.notice(Title, BlankCodeText);
        return false;
    }
    const QString code = lines::number2(*n);
    db::Table& t = m_module.table(ClientTable::TimeZone);
    if (t.findKey({code})) {
        m_boxes.notice(Title, u'[' + code + QStringLiteral(" ]") + ExistsText);
        return false;
    }
    t.insert();
    t.setFieldText(QStringLiteral("T_NAME"), code);
    write(input);
    if (m_boxes.ask(Title, AddSendText))
        sendCurrent();
    return true;
}

bool TTimeZones::refuseFixedOrEmpty(const QString& code, const QString& fixedText)
{
    if (m_module.table(ClientTable::TimeZone).isEmpty() || code.trimmed().isEmpty()) {
        m_boxes.notice(Title, NoRecordText);
        return true;
    }
    const QString c = normalCode(code);
    if (c == u"00" || c == u"01") {
        m_boxes.notice(Title, fixedText);
        return true;
    }
    return false;
}

std::optional<std::array<QString, 9>> TTimeZones::daysOf(const QString& code)
{
    db::Table& t = m_module.table(ClientTable::TimeZone);
    if (!t.findKey({normalCode(code)}))
        return std::nullopt;
    std::array<QString, 9> days;
    for (int i = 0; i < 9; ++i)
        days[i] = t.fieldText(TimeZoneDays[i]).trimmed();
    return days;
}

std::optional<TimeZoneInput> TTimeZones::beginModify(const QString& code)
{
    if (refuseFixedOrEmpty(code, FixedChangeText))
        return std::nullopt;
    const auto days = daysOf(code);
    if (!days) {
        m_boxes.notice(Title, NoRecordText);
        return std::nullopt;
    }
    TimeZoneInput in;
    in.code = normalCode(code);
    in.description = m_module.table(ClientTable::TimeZone).fieldText(QStringLiteral("T_DESC")).trimmed();
    in.days = *days;
    return in;
}

bool TTimeZones::modify(const TimeZoneInput& input)
{
    const QString code = normalCode(input.code);
    if (refuseFixedOrEmpty(code, FixedChangeText))
        return false;
    db::Table& t = m_module.table(ClientTable::TimeZone);
    if (!t.findKey({code})) {
        m_boxes.notice(Title, NoRecordText);
        return false;
    }
    t.edit();
    write(input);
    if (m_boxes.ask(Title, UpdateSendText))
        sendCurrent();
    return true;
}

bool TTimeZones::remove(const QString& code)
{
    if (refuseFixedOrEmpty(code, FixedDeleteText))
        return false;
    const QString c = normalCode(code);
    db::Table& t = m_module.table(ClientTable::TimeZone);
    if (!t.findKey({c})) {
        m_boxes.notice(Title, NoRecordText);
        return false;
    }
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    sendToEveryController(m_module, m_boxes, Title, m_send, download::SendOp::AllTimeZone,
                          lines::timeZoneDeleteLine(c));
    return true;
}

std::array<TimeZoneDayRow, 9> TTimeZones::panelRows(const std::array<QString, 9>& codes, TTimeSetCache& cache)
{
    std::array<TimeZoneDayRow, 9> rows;
    for (int i = 0; i < 9; ++i)
        rows[i] = {TimeZoneDayCaptions[i], codes[i], cache.describe(codes[i])};
    return rows;
}

void TTimeZones::write(const TimeZoneInput& input)
{
    db::Table& t = m_module.table(ClientTable::TimeZone);
    t.setFieldText(QStringLiteral("T_DESC"), input.description.left(30));
    for (int i = 0; i < 9; ++i)
        t.setFieldText(TimeZoneDays[i], input.days[i].trimmed());
    t.post();
}

void TTimeZones::sendCurrent()
{
    const QString line = lines::timeZoneLine(download::fieldsOf(m_module.table(ClientTable::TimeZone)));
    sendToEveryController(m_module, m_boxes, Title, m_send, download::SendOp::AllTimeZone, line);
}

}  // namespace gv::config
