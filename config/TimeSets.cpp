#include "config/TimeSets.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/TimeSetCache.h"
#include "config/TimeSetSend.h"
#include "download/Lines.h"

#include <algorithm>

namespace gv::config {

namespace {

using client::ClientTable;
namespace lines = download::lines;

const QStringList TimeColumns{QStringLiteral("START01"), QStringLiteral("END01"), QStringLiteral("START02"),
                              QStringLiteral("END02"),   QStringLiteral("START03"), QStringLiteral("END03")};

// Hours or minutes of an "HH:MM" field, blanks as zeros.
int part(const QString& field, int from)
{
    QString s = field.mid(from, 2);
    s.replace(u' ', u'0');
    return s.toInt();
}

// The number box's value: 2..99, else nothing.
std::optional<int> codeOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < TTimeSets::FirstCode || n > TTimeSets::LastCode)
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

// --- interval -------------------------------------------------------------

TimeSetInterval TimeSetInterval::fromFields(const QString& start, const QString& end)
{
    TimeSetInterval i;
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
    : m_module(module), m_boxes(boxes), m_send(send), m_cache(cache)
{
}

QString TTimeSets::storedTime(const QString& shown)
{
    return shown.mid(0, 2) + shown.mid(3, 2);
}

QString TTimeSets::shownTime(const QString& stored)
{
    return stored.mid(0, 2) + u':' + stored.mid(2, 2);
}

bool TTimeSets::add(const TimeSetInput& input)
{
    const std::optional<int> n = codeOf(input.code);
    if (!n) {
        m_boxes.notice(Title, BlankCodeText);
        return false;
    }
    const QString code = lines::number2(*n);
    db::Table& t = m_module.table(ClientTable::TimeSet);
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

bool TTimeSets::refuseFixedOrEmpty(const QString& code, const QString& fixedText)
{
    if (m_module.table(ClientTable::TimeSet).isEmpty() || code.trimmed().isEmpty()) {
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

std::optional<TimeSetInput> TTimeSets::beginModify(const QString& code)
{
    if (refuseFixedOrEmpty(code, FixedChangeText))
        return std::nullopt;
    db::Table& t = m_module.table(ClientTable::TimeSet);
    if (!t.findKey({normalCode(code)})) {
        m_boxes.notice(Title, NoRecordText);
        return std::nullopt;
    }
    TimeSetInput in;
    in.code = normalCode(code);
    in.description = t.fieldText(QStringLiteral("T_DESC")).trimmed();
    for (int i = 0; i < 6; ++i)
        in.times[i] = shownTime(t.fieldText(TimeColumns[i]));
    return in;
}

bool TTimeSets::modify(const TimeSetInput& input)
{
    const QString code = normalCode(input.code);
    if (refuseFixedOrEmpty(code, FixedChangeText))
        return false;
    db::Table& t = m_module.table(ClientTable::TimeSet);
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

bool TTimeSets::remove(const QString& code)
{
    if (refuseFixedOrEmpty(code, FixedDeleteText))
        return false;
    db::Table& t = m_module.table(ClientTable::TimeSet);
    const QString c = normalCode(code);
    if (!t.findKey({c})) {
        m_boxes.notice(Title, NoRecordText);
        return false;
    }
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    if (m_cache)
        m_cache->forget(lines::codeNumber(c));
    sendToEveryController(m_module, m_boxes, Title, m_send, download::SendOp::AllTimeSet,
                          lines::timeSetDeleteLine(c));
    return true;
}

void TTimeSets::write(const TimeSetInput& input)
{
    db::Table& t = m_module.table(ClientTable::TimeSet);
    t.setFieldText(QStringLiteral("T_DESC"), input.description.left(30));
    for (int i = 0; i < 6; ++i)
        t.setFieldText(TimeColumns[i], storedTime(input.times[i]));
    t.post();
}

void TTimeSets::sendCurrent()
{
    const QString line = lines::timeSetLine(download::fieldsOf(m_module.table(ClientTable::TimeSet)));
    sendToEveryController(m_module, m_boxes, Title, m_send, download::SendOp::AllTimeSet, line);
}

}  // namespace gv::config
