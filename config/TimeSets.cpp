/*
 * Implements the time-set list on TCodedRows: TTimeSets supplies the TimeSet table, the AllTimeSet
 * operation and its messages, and fills or reads rows through writer callbacks and the
 * currentLine, deleteLine and removed overrides. TimeSetInterval holds one start and end for the
 * interval dialog. It clamps each part to its range and moves the end up to the start whenever the
 * start would lie after it. Times are shown as "HH:MM" and stored as "hhmm".
 */
#include "config/TimeSets.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetCache.h"
#include "download/Lines.h"

#include <algorithm>

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

// The order matches TimeSetInput::times: start 1, end 1, start 2, end 2, start 3, end 3.
const QStringList TimeColumns{QStringLiteral("START01"), QStringLiteral("END01"), QStringLiteral("START02"),
                              QStringLiteral("END02"),   QStringLiteral("START03"), QStringLiteral("END03")};

// Hours or minutes of an "HH:MM" field, blanks as zeros.
int part(const QString& field, int from)
{
    // Hours come from positions 0 and 1 and minutes from 3 and 4: " 8:05" gives 8 hours and 5
    // minutes.
    QString s = field.mid(from, 2);
    s.replace(u' ', u'0');
    return s.toInt();
}

}  // namespace

// --- interval -------------------------------------------------------------

TimeSetInterval TimeSetInterval::fromFields(const QString& start, const QString& end)
{
    TimeSetInterval i;
    // Each part is clamped, so "25:70" becomes 23:59.
    i.m_from = {std::clamp(part(start, 0), 0, 23), std::clamp(part(start, 3), 0, 59)};
    i.m_to = {std::clamp(part(end, 0), 0, 23), std::clamp(part(end, 3), 0, 59)};
    i.keepOrder();
    return i;
}

void TimeSetInterval::setFromHours(int h)
{
    m_from[0] = std::clamp(h, 0, 23);
    keepOrder();
}

void TimeSetInterval::setFromMinutes(int m)
{
    m_from[1] = std::clamp(m, 0, 59);
    keepOrder();
}

void TimeSetInterval::setToHours(int h)
{
    m_to[0] = std::clamp(h, 0, 23);
    keepOrder();
}

void TimeSetInterval::setToMinutes(int m)
{
    m_to[1] = std::clamp(m, 0, 59);
    keepOrder();
}

void TimeSetInterval::keepOrder()
{
    // Compared as hhmm numbers: a start of 13:30 (1330) against an end of 12:00 (1200) sets the
    // end to 13:30. Equal times are kept.
    if (m_from[0] * 100 + m_from[1] > m_to[0] * 100 + m_to[1])
        m_to = m_from;
}

QString TimeSetInterval::startText() const
{
    return lines::number2(m_from[0]) + u':' + lines::number2(m_from[1]);
}

QString TimeSetInterval::endText() const
{
    return lines::number2(m_to[0]) + u':' + lines::number2(m_to[1]);
}

// --- time sets ------------------------------------------------------------

TTimeSets::TTimeSets(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
                     TTimeSetCache* cache)
    : TCodedRows(module, boxes, send, ClientTable::TimeSet, download::SendOp::AllTimeSet,
                 {BlankCodeText, QStringLiteral(" ") + ExistsText, NoRecordText, FixedChangeText, FixedDeleteText,
                  ConfirmDeleteText, AddSendText, UpdateSendText}),
      m_cache(cache)
{
}

QString TTimeSets::storedTime(const QString& shown)
{
    // "08:30" becomes "0830"; the character at position 2 is skipped unchecked.
    return shown.mid(0, 2) + shown.mid(3, 2);
}

QString TTimeSets::shownTime(const QString& stored)
{
    return stored.mid(0, 2) + u':' + stored.mid(2, 2);
}

namespace {

void writeTimeSet(db::Table& t, const TimeSetInput& input)
{
    // The description is cut to 30 characters; the six times are stored as given, with no check on
    // their ranges.
    t.setFieldText(QStringLiteral("T_DESC"), input.description.left(30));
    for (int i = 0; i < 6; ++i)
        t.setFieldText(TimeColumns[i], TTimeSets::storedTime(input.times[i]));
}

}  // namespace

bool TTimeSets::add(const TimeSetInput& input)
{
    // addRow gets the code and a writer that fills the description and the six time columns.
    return addRow(input.code, [&input](db::Table& t) { writeTimeSet(t, input); });
}

std::optional<TimeSetInput> TTimeSets::beginModify(const QString& code)
{
    // When findForChange refuses, nothing is returned; otherwise the fields are read from the
    // table's current row.
    if (!findForChange(code))
        return std::nullopt;
    db::Table& t = table();
    TimeSetInput in;
    in.code = normalCode(code);
    in.description = t.fieldText(QStringLiteral("T_DESC")).trimmed();
    for (int i = 0; i < 6; ++i)
        in.times[i] = shownTime(t.fieldText(TimeColumns[i]));
    return in;
}

bool TTimeSets::modify(const TimeSetInput& input)
{
    return modifyRow(input.code, [&input](db::Table& t) { writeTimeSet(t, input); });
}

bool TTimeSets::remove(const QString& code)
{
    return removeRow(code);
}

void TTimeSets::removed(const QString& code)
{
    // Without a cache nothing is forgotten; with one, the deleted code's entry goes back to its
    // initial times.
    if (m_cache)
        m_cache->forget(lines::codeNumber(code));
}

QString TTimeSets::currentLine()
{
    // The operation line is built from all fields of the table's current row.
    return lines::timeSetLine(download::fieldsOf(table()));
}

QString TTimeSets::deleteLine(const QString& code)
{
    return lines::timeSetDeleteLine(code);
}

}  // namespace gv::config
