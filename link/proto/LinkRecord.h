#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace gv::link {

// The fields of one link record, as single-byte (Windows-1252) texts.
struct LinkRecord {
    QByteArray code;         // 3
    QByteArray data;         // 180
    char slot = ' ';         // '1'..'3', 'X' before the handshake
    QByteArray handshake;    // 6 digits
    QByteArray user;         // 20
    QByteArray ip;           // 15
    QByteArray workstation;  // 20
    QByteArray sequence;     // 4 digits

    friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

// XORs positions 4..249 (0-based 3..) of a record with the key.
void scramble(QByteArray& record, std::uint8_t key);

enum class Sender { Client, Server };

// Formats the record to exactly 249 characters (each field padded with blanks
// and cut to its width); a client puts its slot character in place of the
// third character of the codes "SGT" and "SXS"; scrambles with the key unless
// key is empty (the client's "SCC").
QByteArray encodeRecord(const LinkRecord& record, std::optional<std::uint8_t> key, Sender sender = Sender::Server);

enum class MatchResult { Rejected, NoMatch, Match };

enum class MatchMode {
    Exact,    // the server compares slot character and handshake number as they are
    Trimmed,  // the client compares them with blanks trimmed
};

struct Decoded {
    MatchResult result = MatchResult::Rejected;
    LinkRecord record;  // empty when rejected
};

// Cuts a 249-character datagram into fields after unscrambling it with the key
// (none: left as it is), and compares its slot character and handshake number
// with the expected ones. Any other length is rejected.
Decoded decodeRecord(QByteArrayView datagram, std::optional<std::uint8_t> key, char expectedSlot,
                     QByteArrayView expectedHandshake, MatchMode mode = MatchMode::Exact);

// "%06.6d" of a handshake value; "%04.4d" of a sequence number.
QByteArray handshakeText(int value);
QByteArray sequenceText(int value);

// A field's text without leading and trailing blanks.
QByteArray trimmed(QByteArrayView field);
// True when every character is a decimal digit (and there is at least one).
bool allDigits(QByteArrayView text);

}  // namespace gv::link
