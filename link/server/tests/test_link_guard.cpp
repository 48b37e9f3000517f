/*
 * Tests how the server guards its links. Records that fail a slot's match, arriving quickly
 * enough, reset that slot, while records from other addresses are ignored. An allow-list decides
 * which addresses get a slot or any answer. In the authenticated mode, a SealingClient wraps
 * WireClient records in a LinkSession seal for each channel. The KeyedServer fixture runs the
 * handshake in order: connect byte, "SCC" carrying the client nonce, reading the challenge and
 * server nonce from the greeting, building the session, then a sealed "SCL". Sealed records that
 * are tampered with, replayed or sent on the wrong channel are dropped unanswered, and reach the
 * reset limit like forged plain records.
 */
#include "ServerFixture.h"

#include "link/proto/LinkAuth.h"

using namespace gv::link;
using namespace gv::link::test;

namespace {

// True when any outgoing datagram to the address is just the single DroppedByte, which the server
// sends when it resets a slot.
bool droppedTo(const HandleResult& r, const QString& address)
{
    return std::any_of(r.out.begin(), r.out.end(), [&](const Outgoing& o) {
        return o.address == address && o.bytes == QByteArray(1, DroppedByte);
    });
}

// The client end of the authenticated mode, speaking to a manager directly.
struct SealingClient : WireClient {
    // Each client keeps its own link key, so a client with a different key can be built.
    SealingClient(QString a, QByteArray k) : WireClient(std::move(a)), linkKey(std::move(k)) {}
    QByteArray linkKey;
    // A fresh nonce for each client, made when the client is built and sent in its "SCC".
    QByteArray nonce = makeNonce();
    // The session stays default-built until secureSealed sets it up from the handshake.
    LinkSession session;

    QByteArray sealedCommand(const QByteArray& code, const QByteArray& data = {})
    {
        // Commands are sealed on the Command channel; sealing the same record for the Transaction
        // channel gives a record the command link must reject.
        return session.seal(LinkChannel::Command, command(code, data));
    }
    // Polls are sealed on the Transaction channel.
    QByteArray sealedPoll(int index) { return session.seal(LinkChannel::Transaction, poll(index)); }
    // The data of a reply that passes the session and matches, or none.
    std::optional<QByteArray> openedReply(const HandleResult& r, LinkChannel channel = LinkChannel::Command)
    {
        // A sealed reply must be exactly one datagram of AuthRecordLength; anything else counts as
        // no answer.
        if (r.out.size() != 1 || r.out[0].bytes.size() != AuthRecordLength)
            return std::nullopt;
        QByteArray body;
        // The session must verify the reply before its body is decoded.
        if (session.open(channel, r.out[0].bytes, &body) != LinkSession::Verdict::Ok)
            return std::nullopt;
        // The opened body is then matched like a plain record, against this client's slot key,
        // slot and handshake text.
        const Decoded d = decodeRecord(body, key, slot, handshakeText(handshake), MatchMode::Trimmed);
        if (d.result != MatchResult::Match)
            return std::nullopt;
        return trimmed(d.record.data);
    }
};

// Thirty-two bytes of one fill character; another fill gives another key.
QByteArray testKey(char fill = 'k')
{
    return QByteArray(32, fill);
}

// The base settings used elsewhere, with the link key added, which switches the manager to the
// authenticated mode.
ClientManagerSettings keyed(QByteArray key)
{
    ClientManagerSettings s{5, "/srv", 600};
    s.linkKey = std::move(key);
    return s;
}

class KeyedServer : public ServerFixture {
protected:
    KeyedServer() : ServerFixture(keyed(testKey())) {}

    // Connect byte, "SCC" with the nonce, sealed "SCL": the answer to the "SCL" (none when it fails its MAC).
    std::optional<QByteArray> secureSealed(SealingClient& c)
    {
        // The connect byte must come before the "SCC".
        manager.handleCommandDatagram(QByteArray(1, ConnectByte), c.address);
        // The nonce travels in the data of the "SCC", with the next command sequence number.
        const HandleResult greeting =
            manager.handleCommandDatagram(c.record("SCC", nonceField(c.nonce), c.commandSeq.take(), std::nullopt), c.address);
        // The greeting is a plain record of RecordLength, not sealed, since no session exists yet.
        if (greeting.out.size() != 1 || greeting.out[0].bytes.size() != RecordLength)
            return std::nullopt;
        // With no slot key yet, the greeting is decoded with GreetingKey and UnsecuredSlot.
        const Decoded d = decodeRecord(greeting.out[0].bytes, GreetingKey, UnsecuredSlot, {}, MatchMode::Trimmed);
        // The greeting's data is the challenge, HandshakeWidth digits long, followed by the
        // server's nonce field.
        const QByteArray challenge = d.record.data.left(HandshakeWidth);
        const auto serverNonce = parseNonceField(d.record.data.mid(HandshakeWidth));
        if (!allDigits(challenge) || !serverNonce)
            return std::nullopt;
        // The session is bound to the link key, both nonces and the challenge, on the client side.
        c.session = LinkSession(c.linkKey, c.nonce, *serverNonce, challenge, LinkSession::Side::Client);
        // The slot, the handshake answer and the slot key are taken in this order, since each
        // later value depends on the one before.
        c.slot = d.record.slot;
        c.handshake = answerOf(challenge.toInt());
        c.key = slotKeyOf(c.handshake);
        // Returns what was opened from the reply to the sealed "SCL", which is empty when the
        // manager rejected its MAC.
        return c.openedReply(manager.handleCommandDatagram(c.sealedCommand("SCL", handshakeText(c.handshake)), c.address));
    }
};

}  // namespace

// --- records that fail a slot's match -----------------------------------------

TEST_F(ServerFixture, ForgedRecordsWithinASecondResetTheSlotAndAStrayOneDoesNot)
{
    // Handshake and Key forge a command with a wrong handshake number or slot key, Replay resends
    // a record already answered, and PollKey sends a poll with a wrong key.
    enum class Fault { Handshake, Key, Replay, PollKey };
    // Five bad records within one second reset the slot; with 300 ms spacing the five arrive at 0,
    // 300, 600, 900 and 1200 ms, so no one-second window holds all five.
    const struct Case {
        const char* name;
        Fault fault;
        int count;
        int spacingMs;
        bool reset;
    } cases[] = {
        {"one stray record", Fault::Handshake, 1, 0, false},
        {"four within a second", Fault::Key, 4, 100, false},
        {"five wrong handshake numbers", Fault::Handshake, 5, 100, true},
        {"five wrong keys", Fault::Key, 5, 0, true},
        {"five replays", Fault::Replay, 5, 50, true},
        {"five polls with a wrong key", Fault::PollKey, 5, 10, true},
        {"five spread over more than a second", Fault::Key, 5, 300, false},
    };
    // Each case uses a new address, and so a new client.
    int host = 1;
    for (const Case& k : cases) {
        WireClient c{QStringLiteral("10.0.1.%1").arg(host++)};
        ASSERT_TRUE(logOn(c, "Tavrin", "Ridara")) << k.name;
        // This "STR" is answered once here, so resending the same bytes in the Replay case is a
        // replay.
        const QByteArray replayed = c.command("STR");
        ASSERT_EQ(c.replyData(manager.handleCommandDatagram(replayed, c.address)), QByteArray("1")) << k.name;
        // Events are cleared so that only events caused by the forged records are checked.
        events.clear();
        bool dropped = false;
        for (int i = 0; i < k.count; ++i) {
            // The forger starts as a copy of the real client, and only one field is changed.
            WireClient forger = c;
            QByteArray datagram;
            LinkKind link = LinkKind::Command;
            switch (k.fault) {
            // The modulo keeps the wrong handshake number below 1000000, so it differs from the
            // real one while staying in range.
            case Fault::Handshake: forger.handshake = (c.handshake + 1) % 1000000; datagram = forger.command("STR"); break;
            // XOR with 0x21 always gives a key that differs from the real one.
            case Fault::Key: forger.key = std::uint8_t(c.key ^ 0x21); datagram = forger.command("STR"); break;
            case Fault::Replay: datagram = replayed; break;
            case Fault::PollKey:
                forger.key = std::uint8_t(c.key ^ 0x21);
                datagram = forger.poll(999);
                link = LinkKind::Transaction;
                break;
            }
            // Each forged record goes to the link it was built for.
            const HandleResult r = link == LinkKind::Command ? manager.handleCommandDatagram(datagram, c.address)
                                                             : manager.handleTransactionDatagram(datagram, c.address);
            dropped = dropped || droppedTo(r, c.address);
            // A forged record is never answered, except by the drop byte when the slot is reset.
            EXPECT_TRUE(r.out.empty() || droppedTo(r, c.address)) << k.name << ": a forged record was answered";
            clock.advanceMs(k.spacingMs);
        }
        EXPECT_EQ(dropped, k.reset) << k.name;
        // The slot is held as a digit character, so '1' maps to slot 1.
        const int slot = c.slot - '0';
        EXPECT_EQ(manager.slot(slot).inUse, !k.reset) << k.name;
        if (k.reset) {
            // A reset records "S2" then "S1", and the first of them carries the client's address.
            EXPECT_EQ(eventCodes(), (QStringList{"S2", "S1"})) << k.name;
            EXPECT_EQ(events.front().ipAddress, c.address) << k.name;
            // After a reset the real client is no longer answered.
            EXPECT_FALSE(c.replyData(manager.handleCommandDatagram(c.command("STR"), c.address))) << k.name;
        } else {
            EXPECT_TRUE(events.empty()) << k.name;
            // The client itself is still served.
            EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("STR"), c.address)), QByteArray("1")) << k.name;
            // The disconnect releases c's slot before the next case.
            manager.handleCommandDatagram(QByteArray(1, DisconnectByte), c.address);
        }
    }
}

// Ten bad polls and ten bad commands from another address, using c's slot with a wrong key, are
// never answered and never reset c's slot.
TEST_F(ServerFixture, RecordsFromAnotherAddressNeverCountAgainstASlot)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(logOn(c, "Tavrin", "Ridara"));
    WireClient other = c;
    other.address = "10.0.0.6";
    other.key = std::uint8_t(c.key ^ 0x21);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(manager.handleTransactionDatagram(other.poll(999), other.address).out.empty());
        EXPECT_TRUE(manager.handleCommandDatagram(other.command("STR"), other.address).out.empty());
    }
    EXPECT_TRUE(manager.slot(1).inUse);
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("STR"), c.address)), QByteArray("1"));
}

// --- the allow-list -------------------------------------------------------------

TEST_F(ServerFixture, OnlyAddressesOnTheAllowListGetASlotOrAnAnswer)
{
    // An empty list serves every address. A list may be separated by commas or semicolons and may
    // use CIDR ranges. An IPv4-mapped IPv6 address matches the plain IPv4 one in either direction.
    // The link-local range fe80::/10 does not cover an IPv4 address.
    const struct {
        const char* allow;
        const char* address;
        bool served;
    } cases[] = {
        {"", "10.0.0.5", true},
        {"10.0.0.0/24", "10.0.0.5", true},
        {"10.0.0.0/24", "10.0.1.5", false},
        {"192.168.1.7, 10.0.0.5", "10.0.0.5", true},
        {"192.168.1.7; 10.0.0.6", "10.0.0.5", false},
        {"::ffff:10.0.0.5", "10.0.0.5", true},
        {"10.0.0.5", "::ffff:10.0.0.5", true},
        {"fe80::/10", "10.0.0.5", false},
    };
    for (const auto& k : cases) {
        ClientManagerSettings settings{5, "/srv", 600};
        // parseAllowList gives an optional, and every list in the table is expected to parse.
        settings.allowed = *gv::parseAllowList(QString::fromLatin1(k.allow));
        std::vector<gv::model::TransInput> seen;
        // A fresh manager for each case, with its own allow-list and event sink.
        ClientManager m{settings, [&](const gv::model::TransInput& in) { seen.push_back(in); }, users, services, rebuild,
                        &port, clock};
        const QString address = QString::fromLatin1(k.address);
        WireClient c{address};
        const HandleResult connected = m.handleCommandDatagram(QByteArray(1, ConnectByte), address);
        const HandleResult greeting = m.handleCommandDatagram(c.record("SCC", {}, 1, std::nullopt), address);
        const HandleResult poll = m.handleTransactionDatagram(c.poll(999), address);
        EXPECT_EQ(connected.out.size(), k.served ? 1u : 0u) << k.allow << " / " << k.address;
        EXPECT_EQ(greeting.out.size(), k.served ? 1u : 0u) << k.allow << " / " << k.address;
        // The poll is never answered, since no user is logged on.
        EXPECT_TRUE(poll.out.empty());
        EXPECT_EQ(m.findSlot(address).has_value(), k.served) << k.allow << " / " << k.address;
        // Only a served address records the connect event "S0".
        EXPECT_EQ(seen.size(), k.served ? 1u : 0u) << k.allow << " / " << k.address;  // "S0"
    }
}

// --- the authenticated mode -------------------------------------------------------

TEST_F(KeyedServer, ASealedClientLogsOnQueuesCommandsAndPolls)
{
    SealingClient c{"10.0.0.5", testKey()};
    ASSERT_EQ(secureSealed(c), QByteArray("1"));
    // The "SLS" data is the user name padded to eight characters, followed by the password.
    EXPECT_EQ(c.openedReply(manager.handleCommandDatagram(
                  c.sealedCommand("SLS", QByteArray("Tavrin").leftJustified(8, ' ') + "Ridara"), c.address)),
              QByteArray("Connected"));
    EXPECT_EQ(c.openedReply(manager.handleCommandDatagram(c.sealedCommand("SMD", "000300O02"), c.address)),
              QByteArray("1"));
    EXPECT_EQ(manager.queued(1), 1u);
    // Publishes one 156-character record for the poll to return.
    manager.publish(QString(156, u'x'));
    const auto poll = [&](int index) {
        return c.openedReply(manager.handleTransactionDatagram(c.sealedPoll(index), c.address), LinkChannel::Transaction);
    };
    // Poll 999 is answered "0001", and poll 1 returns "0002" followed by the published record.
    EXPECT_EQ(poll(999), QByteArray("0001"));
    EXPECT_EQ(poll(1), "0002" + QByteArray(156, 'x'));
    // The same records without their trailer are not served.
    EXPECT_TRUE(manager.handleCommandDatagram(c.command("STR"), c.address).out.empty());
}

TEST_F(KeyedServer, AClientWithoutTheKeyOrWithAnotherKeyIsNotSecured)
{
    // No nonce in "SCC": told so in place of a challenge, recorded as "S2".
    WireClient plain{"10.0.0.5"};
    // The connect byte is sent first, as in the sealed handshake.
    manager.handleCommandDatagram(QByteArray(1, ConnectByte), plain.address);
    // The "SCC" carries no nonce.
    const HandleResult r = manager.handleCommandDatagram(plain.record("SCC", {}, 1, std::nullopt), plain.address);
    ASSERT_EQ(r.out.size(), 1u);
    const Decoded d = decodeRecord(r.out[0].bytes, GreetingKey, UnsecuredSlot, {}, MatchMode::Trimmed);
    // The greeting carries LinkKeyRequiredText in place of the challenge.
    EXPECT_EQ(trimmed(d.record.data), QByteArray(LinkKeyRequiredText));
    EXPECT_EQ(eventCodes(), (QStringList{"S0", "S2"}));
    // No challenge was issued to the slot.
    EXPECT_FALSE(manager.slot(1).challenged);

    // Another key: the "SCL" fails its MAC, is answered "0" (which that
    // client cannot open) and recorded as "S2".
    events.clear();
    // This client seals with a key built from a different fill character.
    SealingClient wrong{"10.0.0.6", testKey('w')};
    // The "SCL" fails its MAC and the reply does not open, so no answer is returned.
    EXPECT_EQ(secureSealed(wrong), std::nullopt);
    EXPECT_EQ(eventCodes(), (QStringList{"S0", "S2"}));
    EXPECT_FALSE(manager.slot(2).secured);
}

TEST_F(KeyedServer, TamperedAndReplayedRecordsAreDroppedAndCounted)
{
    SealingClient c{"10.0.0.5", testKey()};
    ASSERT_EQ(secureSealed(c), QByteArray("1"));
    // A sealed "STR" that is answered once and then kept for the replay case.
    const QByteArray good = c.sealedCommand("STR");
    ASSERT_EQ(c.openedReply(manager.handleCommandDatagram(good, c.address)), QByteArray("1"));

    // Toggles the lowest bit of a single byte.
    const auto flip = [](QByteArray b, int at) {
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    // Each case breaks one part of a sealed record: a data byte, a code byte, the last byte of the
    // counter that follows the plain record, the last byte of the MAC, or the channel it was
    // sealed for.
    const struct {
        const char* name;
        std::function<QByteArray()> make;
    } cases[] = {
        {"replayed", [&] { return good; }},
        {"data changed", [&] { return flip(c.sealedCommand("STR"), DataPos); }},
        {"code changed", [&] { return flip(c.sealedCommand("STR"), 2); }},
        {"counter changed", [&] { return flip(c.sealedCommand("STR"), RecordLength + AuthCounterWidth - 1); }},
        {"MAC changed", [&] { return flip(c.sealedCommand("STR"), AuthRecordLength - 1); }},
        {"sealed for the transaction link",
         [&] { return c.session.seal(LinkChannel::Transaction, c.command("STR")); }},
    };
    // Fewer than the limit within a second: each dropped unanswered, the slot kept.
    for (const auto& k : cases) {
        // Sent 400 ms apart, at most three of the six cases (at 0, 400 and 800 ms) fall within any
        // one second, which stays below the limit of five.
        EXPECT_TRUE(manager.handleCommandDatagram(k.make(), c.address).out.empty()) << k.name;
        clock.advanceMs(400);
    }
    // The client is still served after the dropped records.
    EXPECT_EQ(c.openedReply(manager.handleCommandDatagram(c.sealedCommand("STR"), c.address)), QByteArray("1"));
    // The limit within a second resets the slot.
    HandleResult last;
    // Five replays with no clock advance fall within one second, so the last one resets the slot
    // and carries the drop byte.
    for (int i = 0; i < 5; ++i)
        last = manager.handleCommandDatagram(good, c.address);
    EXPECT_TRUE(droppedTo(last, c.address));
    EXPECT_FALSE(manager.slot(1).inUse);
}
