/*
 * Builds and checks authenticated link records. Helpers make and parse the nonce field and read
 * the link key, and LinkSession derives one HMAC-SHA256 key per direction from the installation
 * key, both nonces and the challenge. seal() appends a per-channel counter and a truncated MAC.
 * open() checks the length, then the MAC, then the counter against a 64-wide window, so each
 * counter is accepted once. Both sides need identical inputs and opposite Side values, so that one
 * side's send key is the other's receive key.
 */
#include "link/proto/LinkAuth.h"

#include "common/FileModes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace gv::link {

namespace {

// These labels are the only input that differs between the two direction keys.
constexpr QByteArrayView ClientToServer = "GV-LINK-C2S";
constexpr QByteArrayView ServerToClient = "GV-LINK-S2C";

bool isHex(QByteArrayView text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Every byte is compared whatever the first difference, so the time taken does not depend on where
// two MACs differ.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray counterBytes(std::uint32_t counter)
{
    // Big-endian: counter 0x01020304 gives the bytes 01 02 03 04.
    QByteArray b(AuthCounterWidth, '\0');
    for (int i = 0; i < AuthCounterWidth; ++i)
        b[i] = char((counter >> (8 * (AuthCounterWidth - 1 - i))) & 0xFF);
    return b;
}

}  // namespace

QByteArray makeNonce()
{
    QByteArray nonce(NonceLength, '\0');
    // NonceLength / 4 words of 32 bits fill all 16 bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), NonceLength / 4);
    return nonce;
}

QByteArray nonceField(QByteArrayView nonce)
{
    // 16 bytes become 32 upper-case hex digits after the two-character marker, 34 characters in
    // all.
    return QByteArray(NonceMarker) + nonce.toByteArray().toHex().toUpper();
}

std::optional<QByteArray> parseNonceField(QByteArrayView field)
{
    // Only the first 34 characters are read, so anything after the nonce is ignored.
    if (field.size() < NonceFieldLength || !field.startsWith(NonceMarker))
        return std::nullopt;
    const QByteArrayView hex = field.sliced(2, 2 * NonceLength);
    if (!isHex(hex))
        return std::nullopt;
    return QByteArray::fromHex(hex.toByteArray());
}

std::optional<QByteArray> parseLinkKey(QByteArrayView text, QString* error)
{
    const QByteArray t = text.toByteArray().trimmed();
    QByteArray key;
    // Even-length text made only of hex digits is read as hex, and anything else as strict base64;
    // a base64 error leaves the key empty, so it fails the length check below.
    if (t.size() % 2 == 0 && isHex(t)) {
        key = QByteArray::fromHex(t);
    } else {
        const auto decoded = QByteArray::fromBase64Encoding(t, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            key = *decoded;
    }
    // A key that is too short and one that failed to decode both land here, with one message for
    // empty text and another for the rest.
    if (key.size() < MinLinkKeyLength) {
        if (error)
            *error = t.isEmpty() ? QStringLiteral("the link key file is empty")
                                 : QStringLiteral("the link key must be at least %1 bytes as hex or base64 text")
                                       .arg(MinLinkKeyLength);
        return std::nullopt;
    }
    return key;
}

LinkKeyFile loadLinkKey(const QString& path)
{
    LinkKeyFile out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot read the link key file %1: %2").arg(path, f.errorString());
        return out;
    }
    // A key file is a line of text; anything much longer is not one.
    const QByteArray text = f.read(4096);
    QString why;
    if (const auto key = parseLinkKey(text, &why))
        out.key = *key;
    else
        out.error = QStringLiteral("%1: %2").arg(path, why);
    // The permission warning is filled in whether or not a key was found.
    out.warning = exposedFileWarning(path, QStringLiteral("The link key file"));
    return out;
}

QByteArray LinkSession::directionKey(QByteArrayView installationKey, QByteArrayView label, QByteArrayView clientNonce,
                                     QByteArrayView serverNonce, QByteArrayView challenge)
{
    // HMAC keyed by the installation key over the label, client nonce, server nonce and challenge,
    // in that order; both sides must feed the same bytes.
    QMessageAuthenticationCode h(QCryptographicHash::Sha256, installationKey.toByteArray());
    h.addData(label.data(), label.size());
    h.addData(clientNonce.data(), clientNonce.size());
    h.addData(serverNonce.data(), serverNonce.size());
    h.addData(challenge.data(), challenge.size());
    return h.result();
}

LinkSession::LinkSession(QByteArrayView installationKey, QByteArrayView clientNonce, QByteArrayView serverNonce,
                         QByteArrayView challenge, Side side)
{
    const QByteArray c2s = directionKey(installationKey, ClientToServer, clientNonce, serverNonce, challenge);
    const QByteArray s2c = directionKey(installationKey, ServerToClient, clientNonce, serverNonce, challenge);
    // The client sends with the client-to-server key and receives with the other, and the server
    // uses them the other way round.
    m_sendKey = side == Side::Client ? c2s : s2c;
    m_receiveKey = side == Side::Client ? s2c : c2s;
}

QByteArray LinkSession::mac(QByteArrayView key, LinkChannel channel, std::uint32_t counter, QByteArrayView record)
{
    QMessageAuthenticationCode h(QCryptographicHash::Sha256, key.toByteArray());
    // The channel character is part of the MAC, so a record sealed for one link fails the check on
    // the other.
    const char c = char(channel);
    h.addData(&c, 1);
    h.addData(counterBytes(counter));
    h.addData(record.data(), record.size());
    return h.result().left(AuthMacWidth);
}

QByteArray LinkSession::seal(LinkChannel channel, QByteArrayView record)
{
    std::uint32_t& sent = m_sent[index(channel)];
    // The counter never wraps: past the last value the peer refuses the
    // records and the client logs on again.
    if (sent != UINT32_MAX)
        ++sent;
    QByteArray out = record.toByteArray();
    out += counterBytes(sent);
    out += mac(m_sendKey, channel, sent, record);
    return out;
}

LinkSession::Verdict LinkSession::open(LinkChannel channel, QByteArrayView datagram, QByteArray* record)
{
    // An inactive session turns every datagram away as BadLength.
    if (!active() || datagram.size() != AuthRecordLength)
        return Verdict::BadLength;
    const QByteArrayView body = datagram.first(RecordLength);
    std::uint32_t counter = 0;
    for (int i = 0; i < AuthCounterWidth; ++i)
        counter = (counter << 8) | std::uint8_t(datagram[RecordLength + i]);
    const QByteArrayView tag = datagram.sliced(RecordLength + AuthCounterWidth, AuthMacWidth);
    // A datagram that fails the MAC leaves the window untouched.
    if (!sameBytes(tag, mac(m_receiveKey, channel, counter, body)))
        return Verdict::BadMac;
    Received& r = m_received[index(channel)];
    if (counter == 0)
        return Verdict::Replayed;
    // A new highest counter shifts the seen bits by the gap and marks itself as bit 0. For
    // example, highest 10 with seen 0b1, then 12 arrives: seen becomes 0b101 and highest becomes
    // 12. A gap of 64 or more clears the history.
    if (counter > r.highest) {
        const std::uint32_t shift = counter - r.highest;
        r.seen = shift >= 64 ? 0 : r.seen << shift;
        r.seen |= 1;
        r.highest = counter;
    } else {
        // With highest 100, counter 99 (back 1) is accepted and marked, so a second 99 is
        // Replayed; 100 itself (bit 0) and anything at 36 or below are always Replayed.
        const std::uint32_t back = r.highest - counter;
        if (back >= ReplayWindow || (r.seen >> back) & 1)
            return Verdict::Replayed;
        r.seen |= std::uint64_t(1) << back;
    }
    if (record)
        *record = body.toByteArray();
    return Verdict::Ok;
}

}  // namespace gv::link
