#pragma once

#include "link/proto/LinkConstants.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace gv::link {

// The authenticated link mode (docs/link-protocol.md, "Authenticated mode").
// Every record after the "SCC" exchange carries a trailer: a 4-byte message
// counter (big-endian) and the first 16 bytes of HMAC-SHA256 over the link
// character, the counter and the 249 record bytes as sent.
inline constexpr int AuthCounterWidth = 4;
inline constexpr int AuthMacWidth = 16;
inline constexpr int AuthTrailerLength = AuthCounterWidth + AuthMacWidth;
inline constexpr int AuthRecordLength = RecordLength + AuthTrailerLength;  // 269
inline constexpr int NonceLength = 16;
inline constexpr int MinLinkKeyLength = 16;
// Marks a nonce in the "SCC" data: the marker, then the nonce as 32 hex digits.
inline constexpr const char* NonceMarker = "K1";
inline constexpr int NonceFieldLength = 2 + 2 * NonceLength;
// The server's "SCC" reply to a client without the key, in place of the challenge.
inline constexpr const char* LinkKeyRequiredText = "Link Key Required";
// Counters accepted below the highest one seen, each once.
inline constexpr std::uint32_t ReplayWindow = 64;

enum class LinkChannel : char { Command = 'C', Transaction = 'T' };

// 16 random bytes.
QByteArray makeNonce();
// "K1" and the nonce in upper-case hex.
QByteArray nonceField(QByteArrayView nonce);
// The nonce of a field that starts with "K1" and 32 hex digits; else none.
std::optional<QByteArray> parseNonceField(QByteArrayView field);

// The secret of a link key file: 64 hex digits or base64 text, at least 16
// bytes once decoded, blanks and line ends around it ignored.
std::optional<QByteArray> parseLinkKey(QByteArrayView text, QString* error = nullptr);

struct LinkKeyFile {
    QByteArray key;   // empty on error
    QString error;    // why the file gives no key
    QString warning;  // group or others can read it
};
LinkKeyFile loadLinkKey(const QString& path);

// One side's state of an authenticated session: a key per direction derived
// from the installation key, both nonces and the challenge, and a counter
// per link and direction.
class LinkSession {
public:
    enum class Side { Client, Server };
    enum class Verdict { Ok, BadLength, BadMac, Replayed };

    LinkSession() = default;  // inactive: the default wire format
    LinkSession(QByteArrayView installationKey, QByteArrayView clientNonce, QByteArrayView serverNonce,
                QByteArrayView challenge, Side side);

    bool active() const { return !m_sendKey.isEmpty(); }

    // The record with its trailer; the link's counter goes up by one.
    QByteArray seal(LinkChannel channel, QByteArrayView record);
    // Checks a received datagram's length, MAC and counter; on Ok *record
    // is its first 249 bytes and the counter is remembered.
    Verdict open(LinkChannel channel, QByteArrayView datagram, QByteArray* record);

    // The MAC of a record as the sender with this key computes it (tests, peers).
    static QByteArray mac(QByteArrayView key, LinkChannel channel, std::uint32_t counter, QByteArrayView record);
    // The direction keys: client to server, server to client.
    static QByteArray directionKey(QByteArrayView installationKey, QByteArrayView label, QByteArrayView clientNonce,
                                   QByteArrayView serverNonce, QByteArrayView challenge);

private:
    struct Received {
        std::uint32_t highest = 0;
        std::uint64_t seen = 0;  // bit i: highest - i was accepted
    };
    static int index(LinkChannel c) { return c == LinkChannel::Command ? 0 : 1; }

    QByteArray m_sendKey;
    QByteArray m_receiveKey;
    std::uint32_t m_sent[2] = {0, 0};
    Received m_received[2];
};

}  // namespace gv::link
