/*
 * Implements the time-zone list on TCodedRows with the TimeZone table and the AllTimeZone
 * operation. Each row holds a description and nine day columns of time-set codes. dayCodes offers
 * the time-set choices, daysOf and beginModify read a stored zone, and panelRows pairs each day
 * with its time-set description through TTimeSetCache.
 */
#include "config/TimeZones.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetCache.h"
#include "download/Lines.h"

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

void writeTimeZone(db::Table& t, const TimeZoneInput& input)
{
    t.setFieldText(QStringLiteral("T_DESC"), input.description.left(30));
    // Day codes are trimmed and written in TimeZoneDays order.
    for (int i = 0; i < 9; ++i)
        t.setFieldText(TimeZoneDays[i], input.days[i].trimmed());
}

}  // namespace

TTimeZones::TTimeZones(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send)
    : TCodedRows(module, boxes, send, ClientTable::TimeZone, download::SendOp::AllTimeZone,
                 {BlankCodeText, ExistsText, NoRecordText, FixedChangeText, FixedDeleteText, ConfirmDeleteText,
                  AddSendText, UpdateSendText})
{
}

QStringList TTimeZones::dayCodes()
{
    // The TimeSet table is opened on every call, and the loop moves its current row.
    m_module.openTable(ClientTable::TimeSet);
    db::Table& t = m_module.table(ClientTable::TimeSet);
    QStringList codes{QStringLiteral("00")};
    for (t.first(); !t.eof(); t.next()) {
        const QString c = t.fieldText(QStringLiteral("T_NAME")).trimmed();
        const int n = lines::codeNumber(c);
        // Only two-character codes numbered 1..99 are listed: "01" is kept, while "1" and the
        // table's own "00" are skipped, so "00" appears once.
        if (n >= 1 && n <= 99 && c.size() == 2)
            codes << c;
    }
    return codes;
}

bool TTimeZones::add(const TimeZoneInput& input)
{
    return addRow(input.code, [&input](db::Table& t) { writeTimeZone(t, input); });
}

std::optional<std::array<QString, 9>> TTimeZones::daysOf(const QString& code)
{
    db::Table& t = m_module.table(ClientTable::TimeZone);
    // The zone is looked up by normalCode, without any message when it is missing.
    if (!t.findKey({normalCode(code)}))
        return std::nullopt;
    std::array<QString, 9> days;
    for (int i = 0; i < 9; ++i)
        days[i] = t.fieldText(TimeZoneDays[i]).trimmed();
    return days;
}

std::optional<TimeZoneInput> TTimeZones::beginModify(const QString& code)
{
    if (!findForChange(code))
        return std::nullopt;
    // daysOf finds the same row that findForChange checked; the description is then read from that
    // current row.
    const auto days = daysOf(code);
    TimeZoneInput in;
    in.code = normalCode(code);
    in.description = table().fieldText(QStringLiteral("T_DESC")).trimmed();
    in.days = *days;
    return in;
}

bool TTimeZones::modify(const TimeZoneInput& input)
{
    return modifyRow(input.code, [&input](db::Table& t) { writeTimeZone(t, input); });
}

bool TTimeZones::remove(const QString& code)
{
    return removeRow(code);
}

std::array<TimeZoneDayRow, 9> TTimeZones::panelRows(const std::array<QString, 9>& codes, TTimeSetCache& cache)
{
    std::array<TimeZoneDayRow, 9> rows;
    for (int i = 0; i < 9; ++i)
        rows[i] = {TimeZoneDayCaptions[i], codes[i], cache.describe(codes[i])};
    return rows;
}

QString TTimeZones::currentLine()
{
    // The operation line is built from all fields of the current TimeZone row.
    return lines::timeZoneLine(download::fieldsOf(table()));
}

QString TTimeZones::deleteLine(const QString& code)
{
    return lines::timeZoneDeleteLine(code);
}

}  // namespace gv::config
