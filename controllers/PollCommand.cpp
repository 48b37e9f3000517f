/*
 * Builds the poll request data and decodes the controller's reply. decodePollReply checks the
 * address and command, cuts the body into 28-character events that decodeEvent turns into dated
 * records, and reads the next sequence number after them. followsFromPoll compares that number
 * with the one that was asked for. eventTransaction turns each accepted event into builder input
 * for its bus and unit.
 */
#include "controllers/PollCommand.h"

#include "common/model/Addressing.h"
#include "common/model/TextChecks.h"
#include "common/model/Win1252Text.h"

#include <QDate>

namespace gv::proto {

namespace {

// The number in text[pos, pos + n) when all n characters are digits.
std::optional<int> digitsAt(QStringView text, qsizetype pos, qsizetype n)
{
    // A span that runs out of range gives nothing rather than a partial number; n of 0 inside
    // range yields 0.
    if (pos < 0 || pos + n > text.size())
        return std::nullopt;
    int v = 0;
    for (qsizetype i = pos; i < pos + n; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

QByteArray pollData(std::int32_t nextSequence, int sequenceDigits)
{
    // For example, 42 with 6 digits becomes "000042". With truncation off, a number longer than
    // the digit count is kept whole.
    return QByteArray::number(nextSequence).rightJustified(sequenceDigits, '0', false);
}

std::optional<ControllerEvent> decodeEvent(QStringView t)
{
    if (t.size() < EventLength)
        return std::nullopt;
    const auto year = digitsAt(t, 0, 4);
    const auto month = digitsAt(t, 4, 2);
    const auto day = digitsAt(t, 6, 2);
    const auto hour = digitsAt(t, 8, 2);
    const auto minute = digitsAt(t, 10, 2);
    const auto second = digitsAt(t, 12, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // QDate::isValid refuses month 0, day 0 and days past the month's end, such as February 29 of
    // a non-leap year.
    if (*year < 1 || !QDate::isValid(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    ControllerEvent e;
    e.date = QString::asprintf("%04d/%02d/%02d", *year, *month, *day);
    e.time = QString::asprintf("%02d:%02d:%02d", *hour, *minute, *second);
    // Characters 20 to 23 are not read. The reader starts at 24, and the event byte is written as
    // two hex digits at 26.
    e.card = t.mid(14, 6).toString();
    e.reader = t.mid(24, 2).toString();
    const int code = model::hexByte(t.mid(26, 2));
    // The byte from the hex pair is decoded as Windows-1252 text and appended after the "C".
    e.code = QStringLiteral("C") + model::fromWin1252(QByteArray(1, char(code)));
    return e;
}

PollReply decodePollReply(QByteArrayView bytes, int unit, int sequenceDigits)
{
    PollReply out;
    const QString reply = model::fromWin1252(bytes);
    if (reply.size() <= 6) {
        out.error = QStringLiteral("short reply");
        return out;
    }
    // The address is compared as the raw byte at offset 2, not as decoded text.
    if (static_cast<std::uint8_t>(bytes[2]) != model::addressByte(unit)) {
        out.error = QStringLiteral("reply from another address");
        return out;
    }
    if (reply.mid(3, 2) != u"M0") {
        out.error = QStringLiteral("reply to another command");
        return out;
    }
    const QChar count = reply.at(5);
    qsizetype seqPos = -1;
    // Events are read only in replies longer than 37 characters: six header characters, one
    // 28-character event and four sequence digits make 38. A non-zero count in a shorter reply
    // leaves seqPos at -1, so the reply is accepted with no events and no next number.
    if (count != u'0' && reply.size() > 37) {
        if (count < u'0' || count > u'9') {
            out.error = QStringLiteral("event count is not a digit");
            return out;
        }
        const int n = count.unicode() - u'0';
        for (int i = 0; i < n; ++i) {
            const qsizetype pos = 6 + qsizetype(i) * EventLength;
            if (pos + EventLength > reply.size())
                break;  // cut short by the end of the reply
            if (auto e = decodeEvent(QStringView(reply).mid(pos, EventLength)))
                out.events.push_back(std::move(*e));
            else
                ++out.droppedEvents;
        }
        // The number is expected right after all n announced events even when the reply ended
        // early. For example, a count of 2 puts it at 6 + 56 = 62.
        seqPos = 6 + qsizetype(n) * EventLength;
    } else if (count == u'0' && reply.size() > 9) {
        // With no events the digits start at 6; a size over 9 means at least four characters
        // follow the header.
        seqPos = 6;
    }
    if (seqPos >= 0) {
        // Events stored under a number that stays where it was would come
        // again with the next poll: a reply that should carry the number and
        // does not carry it in digits is a failed poll.
        const auto seq = digitsAt(reply, seqPos, sequenceDigits);
        if (!seq) {
            out.events.clear();
            out.droppedEvents = 0;
            out.error = QStringLiteral("next sequence number is not a number");
            return out;
        }
        out.nextSequence = *seq;
    }
    out.accepted = true;
    return out;
}

bool followsFromPoll(const PollReply& reply, std::int32_t asked, std::int32_t maxSequence)
{
    // Dropped events count as well, since they took up places in the reply just like the decoded
    // ones.
    const std::int64_t count = std::int64_t(reply.events.size()) + reply.droppedEvents;
    if (count == 0)
        return true;
    if (!reply.nextSequence || asked < 0 || asked >= maxSequence)
        return false;
    const std::int64_t next = *reply.nextSequence;
    const std::int64_t reached = std::int64_t(asked) + count;
    // With maxSequence 10000, asking for 9998 and getting 3 events reaches 10001. So 10001, 1 or 0
    // are accepted, covering no wrap, a wrap after 9999 and a wrap after 10000.
    return next == reached || next == reached - maxSequence || next == reached - maxSequence - 1;
}

model::TransInput eventTransaction(const ControllerEvent& e, int bus, int unit)
{
    model::TransInput in;
    in.code = e.code;
    in.date = e.date;
    in.time = e.time;
    in.card = e.card;
    in.reader = e.reader;
    in.bus = twoDigits(bus);
    in.unit = twoDigits(unit);
    // Polled events always carry the fixed workstation "Server" and the loopback address.
    in.workstation = QStringLiteral("Server");
    in.ipAddress = QStringLiteral("127.0.0.1");
    return in;
}

}  // namespace gv::proto
