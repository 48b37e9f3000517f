/*
 * Tests the authenticated link mode. A client and a server LinkSession built from one fixed key,
 * two nonces and a challenge must seal and open each other's records. sealedAt rebuilds a
 * client-to-server sealed record by hand, so the layout and the counters can be checked byte for
 * byte. The other tests cover refusal of tampered or misdirected records, the per-counter replay
 * window, parsing of key text and key files, and nonce fields.
 */
#include "link/proto/LinkAuth.h"
#include "link/proto/LinkRecord.h"
#include "testsupport/TempDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using namespace gv::link;

namespace {

const QByteArray Key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray ClientNonce = QByteArray(NonceLength, '\x11');
const QByteArray ServerNonce = QByteArray(NonceLength, '\x22');
const QByteArray Challenge = "012345";

// Both sessions share every input and differ only in Side.
LinkSession side(LinkSession::Side s)
{
    return LinkSession(Key, ClientNonce, ServerNonce, Challenge, s);
}

QByteArray record(const QByteArray& code = "STR")
{
    LinkRecord r;
    r.code = code;
    r.data = "payload";
    r.slot = '1';
    r.handshake = "123456";
    r.sequence = "0007";
    // The body is an ordinary scrambled 249-byte record; sealing handles it as opaque bytes.
    return encodeRecord(r, std::uint8_t(0x9B));
}

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// A client-to-server record with any counter, built from the documented layout.
QByteArray sealedAt(std::uint32_t counter, const QByteArray& body, char channel = 'C')
{
    // The direction key is an HMAC-SHA256 of the installation key over the label, both nonces and
    // the challenge, in that order.
    const QByteArray c2s = hmac(Key, "GV-LINK-C2S" + ClientNonce + ServerNonce + Challenge);
    QByteArray be(4, '\0');
    // Writes the counter big-endian, so counter 1 gives the bytes 00 00 00 01.
    for (int i = 0; i < 4; ++i)
        be[i] = char(counter >> (24 - 8 * i));
    // Sealed record: body, 4-byte counter, then the first 16 bytes of an HMAC over channel letter,
    // counter and body. That makes 249 + 4 + 16 = 269 bytes, the AuthRecordLength the next test
    // asserts.
    return body + be + hmac(c2s, QByteArray(1, channel) + be + body).left(16);
}

}  // namespace

TEST(LinkAuth, SealedRecordsFollowTheDocumentedLayout)
{
    LinkSession client = side(LinkSession::Side::Client);
    const QByteArray body = record();
    const QByteArray first = client.seal(LinkChannel::Command, body);
    const QByteArray second = client.seal(LinkChannel::Command, body);
    const QByteArray poll = client.seal(LinkChannel::Transaction, body);
    ASSERT_EQ(first.size(), AuthRecordLength);
    // The first seal on a link uses counter 1 and the second uses counter 2.
    EXPECT_EQ(first, sealedAt(1, body));
    EXPECT_EQ(second, sealedAt(2, body));
    // The channel letter is part of the MAC input, so the same body and counter give different
    // tags on the two links.
    EXPECT_EQ(poll, sealedAt(1, body, 'T'));  // each link counts on its own
    // A sealed record must still fit the 500-byte limit that receivers accept.
    EXPECT_LE(AuthRecordLength, MaxDatagram);

    // The server opens what the client sealed, and the client what the server sealed.
    LinkSession server = side(LinkSession::Side::Server);
    QByteArray opened;
    EXPECT_EQ(server.open(LinkChannel::Command, first, &opened), LinkSession::Verdict::Ok);
    EXPECT_EQ(opened, body);
    const QByteArray answer = server.seal(LinkChannel::Command, record("SGT"));
    EXPECT_EQ(client.open(LinkChannel::Command, answer, &opened), LinkSession::Verdict::Ok);
    EXPECT_EQ(opened, record("SGT"));
}

TEST(LinkAuth, KeysAndTrailerMatchTheWorkedExampleOfTheProtocolNotes)
{
    // Computed with another HMAC implementation (docs/link-protocol.md).
    EXPECT_EQ(LinkSession::directionKey(Key, "GV-LINK-C2S", ClientNonce, ServerNonce, Challenge).toHex(),
              "4104a86eacf9380238b2adae5940466d0cab4c65cdefbd511c95c1220704392a");
    EXPECT_EQ(LinkSession::directionKey(Key, "GV-LINK-S2C", ClientNonce, ServerNonce, Challenge).toHex(),
              "ba959dc34db69968f6e0cba2df4f32d36532d2f668ecae6fb6dade99bba76b20");
    LinkSession client = side(LinkSession::Side::Client);
    const QByteArray body = "STR" + QByteArray(246, ' ');
    // mid(RecordLength) keeps only the 20-byte trailer, counter first and then the cut tag.
    EXPECT_EQ(client.seal(LinkChannel::Command, body).mid(RecordLength).toHex(),
              "00000001dfba1fda03ac8d5040d4fcddc1a611a5");
}

TEST(LinkAuth, ForgedReflectedAndMisroutedRecordsAreRefused)
{
    LinkSession client = side(LinkSession::Side::Client);
    LinkSession server = side(LinkSession::Side::Server);
    const QByteArray sealed = client.seal(LinkChannel::Command, record());
    LinkSession otherKey(QByteArray(32, 'z'), ClientNonce, ServerNonce, Challenge, LinkSession::Side::Server);
    LinkSession otherNonce(Key, ClientNonce, QByteArray(NonceLength, '\x33'), Challenge, LinkSession::Side::Server);
    QByteArray flipped = sealed;
    // Flipping one bit in the body must invalidate the tag.
    flipped[100] = char(flipped[100] ^ 0x40);
    const struct {
        const char* name;
        LinkSession* receiver;
        LinkChannel channel;
        QByteArray datagram;
        LinkSession::Verdict verdict;
    } cases[] = {
        {"body changed", &server, LinkChannel::Command, flipped, LinkSession::Verdict::BadMac},
        {"another installation key", &otherKey, LinkChannel::Command, sealed, LinkSession::Verdict::BadMac},
        {"another session's nonce", &otherNonce, LinkChannel::Command, sealed, LinkSession::Verdict::BadMac},
        {"the other link", &server, LinkChannel::Transaction, sealed, LinkSession::Verdict::BadMac},
        {"reflected to its sender", &client, LinkChannel::Command, sealed, LinkSession::Verdict::BadMac},
        {"without its trailer", &server, LinkChannel::Command, record(), LinkSession::Verdict::BadLength},
        {"one byte short", &server, LinkChannel::Command, sealed.chopped(1), LinkSession::Verdict::BadLength},
    };
    for (const auto& k : cases) {
        // open must leave out untouched on every refusal, so a caller never gets an unverified
        // body.
        QByteArray out = "untouched";
        EXPECT_EQ(k.receiver->open(k.channel, k.datagram, &out), k.verdict) << k.name;
        EXPECT_EQ(out, "untouched") << k.name;
    }
    // A default-constructed session refuses by length and accepts a null output pointer.
    EXPECT_EQ(LinkSession().open(LinkChannel::Command, sealed, nullptr), LinkSession::Verdict::BadLength);
}

TEST(LinkAuth, EachCounterIsAcceptedOnceWithinTheWindow)
{
    // A counter passes when it is above the highest seen, or within the 63 below it and not yet
    // seen. After 70, counter 7 (63 behind) passes and 6 (64 behind) fails; after 500, 437 passes
    // and 436 fails. Counter 0 is refused because sealing starts at 1.
    LinkSession server = side(LinkSession::Side::Server);
    const QByteArray body = record();
    const struct {
        std::uint32_t counter;
        bool accepted;
    } steps[] = {
        {0, false},   // never sent
        {1, true},   {3, true},   {2, true},    // late but new
        {2, false},  {3, false},              // replays
        {70, true},  {6, false},              // more than 64 behind the highest
        {7, true},                            // 63 behind, not seen yet
        {7, false},  {69, true},  {70, false},
        {500, true}, {437, true}, {436, false},
    };
    for (const auto& s : steps)
        EXPECT_EQ(server.open(LinkChannel::Command, sealedAt(s.counter, body), nullptr) == LinkSession::Verdict::Ok,
                  s.accepted)
            << s.counter;
}

TEST(LinkAuth, KeyTextIsHexOrBase64OfAtLeastSixteenBytes)
{
    const QByteArray raw = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const struct {
        QByteArray text;
        QByteArray key;  // empty: refused
    } cases[] = {
        {raw.toHex(), raw},
        {raw.toHex().toUpper() + "\n", raw},
        {"  " + raw.toBase64() + "\r\n", raw},
        {raw.left(16).toBase64(), raw.left(16)},
        {raw.left(15).toBase64(), {}},  // too short
        {raw.left(15).toHex(), {}},
        {"", {}},
        {"not a key at all!", {}},
        {raw.toHex() + "!!", {}},
    };
    // Key text may be hex in either case or base64, and surrounding blanks and line ends are
    // ignored. Keys under 16 decoded bytes, empty text and trailing junk are refused.
    for (const auto& k : cases) {
        QString error;
        const auto key = parseLinkKey(k.text, &error);
        EXPECT_EQ(key.value_or(QByteArray()), k.key) << k.text.constData();
        // An error text is set exactly when the key is refused.
        EXPECT_EQ(error.isEmpty(), !k.key.isEmpty()) << k.text.constData();
    }
}

TEST(LinkAuth, AKeyFileReadableByOthersIsUsedWithAWarning)
{
    const gv::test::TempDir dir;
    const QString path = dir.write("link.key", Key.toHex() + "\n");
    QFile f(path);
    // Owner-only permissions: the key loads with neither error nor warning.
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    LinkKeyFile loaded = loadLinkKey(path);
    EXPECT_EQ(loaded.key, Key);
    EXPECT_TRUE(loaded.error.isEmpty());
    EXPECT_TRUE(loaded.warning.isEmpty());

    // A group- or world-readable file is still loaded, but the warning must name the file.
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    loaded = loadLinkKey(path);
    EXPECT_EQ(loaded.key, Key);
    EXPECT_TRUE(loaded.warning.contains(path)) << loaded.warning.toStdString();

    // A missing file gives an empty key and an error, not a warning.
    loaded = loadLinkKey(dir.path() + "/missing.key");
    EXPECT_TRUE(loaded.key.isEmpty());
    EXPECT_FALSE(loaded.error.isEmpty());
}

TEST(LinkAuth, NonceFieldsRoundTripAndRefuseMalformedText)
{
    const QByteArray nonce = makeNonce();
    ASSERT_EQ(nonce.size(), NonceLength);
    // Two calls to makeNonce must give different nonces.
    EXPECT_NE(nonce, makeNonce());
    const QByteArray field = nonceField(nonce);
    EXPECT_EQ(field.size(), NonceFieldLength);
    // Text after a complete field is ignored.
    EXPECT_EQ(parseNonceField(field + "   trailing blanks"), nonce);
    // Refused: empty text, a prefix alone, a field one character short, a different prefix, and
    // characters outside the field's alphabet.
    for (const QByteArray& bad : {QByteArray(), QByteArray("K1"), field.left(NonceFieldLength - 1),
                                  "K2" + field.mid(2), "K1" + QByteArray(32, 'g')})
        EXPECT_FALSE(parseNonceField(bad)) << bad.constData();
}
