/*
 * Simulates one controller. It keeps an event memory, numbered by sequence numbers that wrap at
 * the model's maximum, and a clock that runs as an offset from system time. It also keeps a
 * configuration store that decides card swipes. Events are recorded by swipes, explicit events or
 * rate-driven traffic. Polls ("M0") return them up to nine at a time and drop those the poll
 * confirms. Every other command is logged and then either sets the clock or goes to the
 * configuration store. Down, drop and bad-checksum faults apply only after a request's effects
 * have been made.
 */
#include "tools/simulator/SimController.h"

#include "common/model/ControllerModels.h"

#include <algorithm>

namespace gv::sim {

namespace {

// Reads a non-empty run of decimal digits as a number, for example "0042" gives 42. An empty text
// or any other character gives nothing.
std::optional<std::int32_t> digitsOf(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

// The sequence width and maximum come from the model. following() wraps to 0 once seq + 1 reaches
// m_max, so sequence numbers run from 0 to m_max - 1.
SimController::SimController(int bus, int unit, int model) : m_bus(bus), m_unit(unit), m_model(model)
{
    const model::ModelParams p = model::modelParams(model);
    m_digits = p.sequenceDigits;
    m_max = p.maxSequence;
}

// The clock is system time shifted by a stored offset, so a set clock keeps advancing in real
// time.
QDateTime SimController::clock() const
{
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

// For example, setting a time one hour ahead of now stores an offset of 3,600,000 ms.
void SimController::setClock(const QDateTime& t)
{
    m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(t);
}

namespace {

// The six characters a card is reported with.
QByteArray cardText(const QString& card)
{
    // Truncates or right-pads with '0' to six Latin-1 characters: "123" becomes "123000", and
    // "12345678" becomes "123456".
    return card.toLatin1().left(6).leftJustified(6, '0');
}

}  // namespace

std::uint8_t SimController::decideSwipe(int reader, const QString& card) const
{
    // Until any configuration command stored or erased something, every swipe is valid.
    if (!m_config.configured())
        return std::uint8_t(SwipeCode::Valid);
    return std::uint8_t(m_config.decide(reader, cardText(card), clock()));
}

std::uint8_t SimController::swipe(int reader, const QString& card)
{
    const std::uint8_t code = decideSwipe(reader, card);
    recordEvent(reader, code, card);
    return code;
}

void SimController::recordEvent(int reader, std::uint8_t code, const QString& card)
{
    // The 28 characters are the 14-digit date and time, the six card characters, "0000", the
    // reader's low byte in two hex digits, then the code in two hex digits. Reader 3 with code
    // 0x30 ends in "0330".
    QByteArray text = clock().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
    text += cardText(card);
    text += "0000";
    text += QByteArray::number(reader & 0xFF, 16).toUpper().rightJustified(2, '0');
    text += QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
    // The event takes the current write sequence, which then advances with wrap-around. m_log
    // keeps every event without a bound, while the memory is capped.
    m_memory.push_back(SimEvent{m_writeSeq, text});
    m_log.push_back(text);
    m_writeSeq = following(m_writeSeq);
    if (m_memory.size() > MemoryCapacity)
        m_memory.pop_front();  // like the real memory: the oldest is overwritten
}

void SimController::setTraffic(double perSecond, std::int64_t limit, bool saturate)
{
    m_rate = perSecond;
    // The limit counts from events already generated: a limit of 100 after 50 generated stops at
    // 150. A negative limit means no limit. Any fractional backlog from the previous rate is
    // dropped.
    m_limit = limit < 0 ? -1 : m_generated + limit;
    m_saturate = saturate;
    m_owed = 0;
}

void SimController::generate(std::int64_t elapsedMs)
{
    if (m_rate <= 0)
        return;
    // Fractions carry over between calls. At 2.5 events/s, 1000 ms owes 2.5, so two events are
    // recorded and 0.5 is kept.
    m_owed += m_rate * double(elapsedMs) / 1000.0;
    while (m_owed >= 1.0 && (m_limit < 0 || m_generated < m_limit)) {
        m_owed -= 1.0;
        const std::uint32_t n = m_card++;
        // Generated events rotate through readers 0..7 and card numbers modulo one million, all
        // with code 0x30 (valid).
        recordEvent(int(n % 8), 0x30, QString::number(n % 1000000).rightJustified(6, u'0'));
        ++m_generated;
    }
}

void SimController::topUp()
{
    if (!m_saturate)
        return;
    // With saturation the memory is refilled to nine events, the most one poll reply carries. The
    // traffic limit still applies.
    while (m_memory.size() < std::size_t(9) && (m_limit < 0 || m_generated < m_limit)) {
        const std::uint32_t n = m_card++;
        recordEvent(int(n % 8), 0x30, QString::number(n % 1000000).rightJustified(6, u'0'));
        ++m_generated;
    }
}

QByteArray SimController::pollReply(const QByteArray& data)
{
    // Only data of exactly the model's sequence width, all digits, counts as an asked-for
    // sequence. Anything else is treated as asking for nothing.
    const auto asked = data.size() == m_digits ? digitsOf(data) : std::nullopt;
    // Asking for a sequence confirms every event before it.
    if (asked) {
        const auto it = std::find_if(m_memory.begin(), m_memory.end(),
                                     [&](const SimEvent& e) { return e.sequence == *asked; });
        if (it != m_memory.end())
            m_memory.erase(m_memory.begin(), it);
        else if (*asked == m_writeSeq)
            m_memory.clear();
    }
    // Refilling after confirmation lets a saturated controller answer every poll with nine events.
    topUp();
    auto seqText = [&](std::int32_t s) { return QByteArray::number(s).rightJustified(m_digits, '0'); };
    // The reply is the count digit, then the events, then the sequence after the last one sent.
    // With width 4, memory holding 5..20 and 5 asked for, it carries "9", events 5..13 and "0014".
    if (asked && !m_memory.empty() && m_memory.front().sequence == *asked) {
        const int n = int(std::min<std::size_t>(9, m_memory.size()));
        QByteArray out = QByteArray::number(n);
        for (int i = 0; i < n; ++i)
            out += m_memory[std::size_t(i)].text;
        return out + seqText(following(m_memory[std::size_t(n - 1)].sequence));
    }
    // Caught up, or asked for a number it does not hold (such as the maximum
    // after a restart of the count): no events, and where to go on from.
    return "0" + seqText(m_memory.empty() ? m_writeSeq : m_memory.front().sequence);
}

SimAnswer SimController::handle(const SimRequest& request)
{
    // Requests are counted even while the controller is down or its reply is dropped.
    ++m_requests[request.command];
    SimAnswer a;
    if (m_down)
        return a;
    QByteArray data;
    if (request.command == "M0") {
        data = pollReply(request.data);
    } else if (request.command == "00") {
        const QDateTime t = QDateTime::fromString(QString::fromLatin1(request.data), QStringLiteral("yyyyMMddhhmmss"));
        if (t.isValid())
            setClock(t);
        data = "1";
    } else {
        // Every non-poll, non-"00" command is logged, including a "41" that ends up only setting
        // the clock.
        m_received[request.command].push_back(request.data);
        // "41" with a date and time is the older form of the clock command.
        const QDateTime t = request.command == "41" && request.data.size() == 14
                                ? QDateTime::fromString(QString::fromLatin1(request.data), QStringLiteral("ddMMyyyyhhmmss"))
                                : QDateTime();
        if (t.isValid())
            setClock(t);
        else
            m_config.apply(request.command, request.data);
        data = "1";
    }
    // A dropped reply still leaves its effects: polls have confirmed events and configuration has
    // been applied. A count of -1 is never decremented, so it drops every reply.
    if (m_drops != 0) {
        if (m_drops > 0)
            --m_drops;
        return a;
    }
    // Like drops, -1 corrupts every reply, and a positive count corrupts that many.
    const bool corrupt = m_badChecksums != 0;
    if (m_badChecksums > 0)
        --m_badChecksums;
    a.lateMs = m_lateMs;
    // The reply echoes the request's command and is checksummed with the seed the request's own
    // checksum matched.
    a.reply = buildReply(m_unit, request.command, data, request.replySeed, corrupt);
    return a;
}

// A command never received counts as zero.
std::int64_t SimController::requests(const QByteArray& command) const
{
    const auto it = m_requests.find(command);
    return it == m_requests.end() ? 0 : it->second;
}

}  // namespace gv::sim
