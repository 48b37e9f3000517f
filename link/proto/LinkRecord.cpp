/*
 * Turns a LinkRecord into the fixed 249-character wire text and back. encodeRecord pads or cuts
 * each field into place with putField, then XORs everything after the code with the key.
 * decodeRecord checks the length, undoes the XOR on a copy, slices the fields out with cut and
 * compares the slot and handshake with what the caller expects. XOR with the same key undoes
 * itself, so scramble serves both directions.
 */
#include "link/proto/LinkRecord.h"

#include "link/proto/LinkConstants.h"

#include <algorithm>

namespace gv::link {

namespace {

// Writes exactly width bytes: the first width characters of value, then blanks. "Tavrin" at width
// 20 gives 6 letters and 14 blanks, and a 400-character value at width 180 keeps 180.
void putField(QByteArray& out, QByteArrayView value, int width)
{
    const qsizetype n = std::min<qsizetype>(value.size(), width);
    out.append(value.data(), n);
    out.append(width - n, ' ');
}

// pos + width must lie inside the datagram; decodeRecord guarantees this by accepting only 249
// bytes.
QByteArray cut(QByteArrayView datagram, int pos, int width)
{
    return QByteArray(datagram.sliced(pos, width).data(), width);
}

}  // namespace

void scramble(QByteArray& record, std::uint8_t key)
{
    char* p = record.data();
    // Starting at CodeWidth leaves the three-character code in clear text on the wire.
    for (qsizetype i = CodeWidth; i < record.size(); ++i)
        p[i] = char(std::uint8_t(p[i]) ^ key);
}

QByteArray encodeRecord(const LinkRecord& record, std::optional<std::uint8_t> key, Sender sender)
{
    QByteArray out;
    out.reserve(RecordLength);
    QByteArray code = record.code.left(CodeWidth);
    // Only a client substitutes the slot character; "SGT" with slot '2' goes out as "SG2".
    if (sender == Sender::Client && (code == "SGT" || code == "SXS"))
        code[2] = record.slot;
    putField(out, code, CodeWidth);
    putField(out, record.data, DataWidth);
    out.append(record.slot);
    putField(out, record.handshake, HandshakeWidth);
    putField(out, record.user, UserWidth);
    putField(out, record.ip, IpWidth);
    putField(out, record.workstation, WorkstationWidth);
    putField(out, record.sequence, SequenceWidth);
    if (key)
        scramble(out, *key);
    return out;
}

Decoded decodeRecord(QByteArrayView datagram, std::optional<std::uint8_t> key, char expectedSlot,
                     QByteArrayView expectedHandshake, MatchMode mode)
{
    Decoded d;
    if (datagram.size() != RecordLength)
        return d;
    // Unscrambles a copy, so the caller's datagram stays unchanged.
    QByteArray plain(datagram.data(), datagram.size());
    if (key)
        scramble(plain, *key);
    LinkRecord& r = d.record;
    r.code = cut(plain, CodePos, CodeWidth);
    r.data = cut(plain, DataPos, DataWidth);
    r.slot = plain.at(SlotPos);
    r.handshake = cut(plain, HandshakePos, HandshakeWidth);
    r.user = cut(plain, UserPos, UserWidth);
    r.ip = cut(plain, IpPos, IpWidth);
    r.workstation = cut(plain, WorkstationPos, WorkstationWidth);
    r.sequence = cut(plain, SequencePos, SequenceWidth);
    bool match = false;
    if (mode == MatchMode::Exact) {
        // A wrong key still yields a decoded record with NoMatch, not Rejected, because only the
        // length decides rejection.
        match = r.slot == expectedSlot && QByteArrayView(r.handshake) == expectedHandshake;
    } else {
        // Wrapping the slot in one-character text lets trimmed() turn a blank slot into empty
        // text, so a blank slot matches a blank expected slot.
        const QByteArray slotText(1, r.slot);
        match = trimmed(slotText) == trimmed(QByteArrayView(&expectedSlot, 1))
            && trimmed(r.handshake) == trimmed(expectedHandshake);
    }
    d.result = match ? MatchResult::Match : MatchResult::NoMatch;
    return d;
}

QByteArray handshakeText(int value)
{
    // Zero-pads to six digits, so 42 gives "000042". With truncate set, a longer number keeps only
    // its first six characters.
    return QByteArray::number(value).rightJustified(HandshakeWidth, '0', true);
}

QByteArray sequenceText(int value)
{
    return QByteArray::number(value).rightJustified(SequenceWidth, '0', true);
}

QByteArray trimmed(QByteArrayView field)
{
    qsizetype b = 0;
    qsizetype e = field.size();
    // Only the space character counts as a blank; an all-blank field becomes empty.
    while (b < e && field[b] == ' ')
        ++b;
    while (e > b && field[e - 1] == ' ')
        --e;
    return QByteArray(field.data() + b, e - b);
}

bool allDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace gv::link
