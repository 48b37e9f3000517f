/*
 * Builds a ClientManager for tests, wired to in-memory users, services, rebuild requests, a
 * command port and a controllable clock, and collects every recorded event in a vector. WireClient
 * plays the client end of the handshake: it builds scrambled records with its own key, slot and
 * two sequence counters and decodes the manager's replies. secure and logOn drive the connect
 * byte, "SCC", "SCL" and "SLS" exchanges in that order, keeping the client's slot, handshake and
 * key up to date for later records.
 */
#pragma once

#include "link/proto/Handshake.h"
#include "link/proto/LinkRecord.h"
#include "link/server/ClientManager.h"
#include "link/tests/FakeCommandPort.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <map>

namespace gv::link::test {

// find upper-cases the asked id, so any spelling of a seeded id finds the row. The password check
// is left to the base class, which compares the trimmed stored password exactly.
class FakeUsers final : public ISystemUsers {
public:
    std::map<QString, SystemUser> rows;  // keyed by the upper-case id, as a case-blind index would
    std::optional<SystemUser> find(const QString& userId) override
    {
        const auto it = rows.find(userId.toUpper());
        if (it == rows.end())
            return std::nullopt;
        return it->second;
    }
};

class FakeServices final : public IServerServices {
public:
    // Each member counts or lists the calls it receives, so a test can check which service a
    // command reached and with what arguments.
    int duplicateChecks = 0;
    QStringList populated;
    int controllerReloads = 0;
    int doorReloads = 0;
    QStringList cards;
    QStringList files;
    void duplicateCardCheck() override { ++duplicateChecks; }
    void populateLogTable(const QString& from, const QString& to) override { populated << from + "-" + to; }
    void reloadControllers() override { ++controllerReloads; }
    void reloadDoors() override { ++doorReloads; }
    QString controllerStatus() override { return QString(64, 'N'); }
    // A bus of 3 or below gets 256 characters and a higher bus gets empty text, the two cases the
    // status command's reply tests rely on.
    QString doorStatus(int bus) override { return bus <= 3 ? QString(256, 'U') : QString(); }
    bool cardExists(const QString& card) override { return cards.contains(card); }
    bool dailyFileExists(const QString& name) override { return files.contains(name); }
};

// The client end of the handshake, speaking to a ClientManager directly.
struct WireClient {
    explicit WireClient(QString a) : address(std::move(a)) {}
    QString address;
    char slot = UnsecuredSlot;
    int handshake = 0;
    std::uint8_t key = InitialKey;
    SequenceCounter commandSeq;
    SequenceCounter pollSeq;
    QByteArray workstation = "DESK";

    // "SCC" goes out without handshake and workstation because the client has neither before it is
    // secured. An empty key gives the unscrambled body that the server accepts for that request.
    QByteArray record(const QByteArray& code, const QByteArray& data, int seq, std::optional<std::uint8_t> k) const
    {
        LinkRecord r;
        r.code = code;
        r.data = data;
        r.slot = slot;
        r.handshake = code == "SCC" ? QByteArray() : handshakeText(handshake);
        r.ip = "127.0.0.1";
        r.workstation = code == "SCC" ? QByteArray() : workstation;
        r.sequence = sequenceText(seq);
        return encodeRecord(r, k, Sender::Client);
    }
    QByteArray command(const QByteArray& code, const QByteArray& data = {})
    {
        // Commands and polls draw on separate counters, so each link's sequence numbers rise
        // independently of the other's.
        return record(code, data, commandSeq.take(), key);
    }
    QByteArray poll(int index)
    {
        // The index is zero-padded to four digits: poll(1) sends "0001" and poll(999) sends
        // "0999".
        return record("SGT", QByteArray::number(index).rightJustified(4, '0'), pollSeq.take(), key);
    }
    // The data of a matching reply, or none.
    std::optional<QByteArray> replyData(const HandleResult& r) const
    {
        // Anything other than exactly one outgoing datagram, including a dropped request, counts
        // as no reply.
        if (r.out.size() != 1)
            return std::nullopt;
        // Decoded with the client's current key, slot and handshake, so a reply meant for another
        // slot or key fails to match and gives none.
        const Decoded d = decodeRecord(r.out[0].bytes, key, slot, handshakeText(handshake), MatchMode::Trimmed);
        if (d.result != MatchResult::Match)
            return std::nullopt;
        return trimmed(d.record.data);
    }
};

class ServerFixture : public ::testing::Test {
protected:
    // The event sink appends each recorded input to events. manager is declared last, so the
    // clock, users, services, rebuild, events and port it takes by reference are built before it.
    explicit ServerFixture(ClientManagerSettings settings = ClientManagerSettings{5, "/srv", 600})
        : manager{std::move(settings), [this](const model::TransInput& in) { events.push_back(in); }, users, services,
                  rebuild, &port, clock}
    {
        // The keys are upper-case, as find expects, while the stored ids keep their mixed case for
        // the exact check.
        users.rows["TAVRIN"] = {"Tavrin", "Ridara"};
        users.rows["ANNA"] = {"Anna", "pw"};
    }

    // Connect byte, "SCC", "SCL": true when the server answered "1".
    bool secure(WireClient& c)
    {
        const HandleResult connected = manager.handleCommandDatagram(QByteArray(1, ConnectByte), c.address);
        EXPECT_EQ(connected.out.size(), 1u);
        const HandleResult challenge = manager.handleCommandDatagram(c.record("SCC", {}, c.commandSeq.take(), std::nullopt), c.address);
        if (challenge.out.size() != 1)
            return false;
        // The challenge reply is decoded with the greeting key and the unsecured slot. Its slot
        // field gives the slot the server assigned, and its first six data characters hold the
        // challenge number.
        const Decoded d = decodeRecord(challenge.out[0].bytes, GreetingKey, UnsecuredSlot, {}, MatchMode::Trimmed);
        EXPECT_NE(d.result, MatchResult::Rejected);
        c.slot = d.record.slot;
        c.handshake = answerOf(d.record.data.left(6).toInt());
        // The answer derives from the challenge, and the slot key from the answer, so every later
        // record from this client is scrambled with a key only a correct answer yields.
        c.key = slotKeyOf(c.handshake);
        const HandleResult answer = manager.handleCommandDatagram(c.command("SCL", handshakeText(c.handshake)), c.address);
        return c.replyData(answer) == QByteArray("1");
    }

    // Secures the client and logs the user on: true when "Connected".
    bool logOn(WireClient& c, const QByteArray& user, const QByteArray& password)
    {
        // A slot of zero or the unsecured marker means the handshake has not been done yet.
        if (!c.slot || c.slot == UnsecuredSlot) {
            if (!secure(c))
                return false;
        }
        // "SLS" data is the id padded to 8 characters followed by the password padded to 16.
        const QByteArray data = user.leftJustified(8, ' ') + password.leftJustified(16, ' ');
        return c.replyData(manager.handleCommandDatagram(c.command("SLS", data), c.address)) == QByteArray("Connected");
    }

    // Runs the work a handled datagram left for after the lock and for the worker.
    static void runWork(const HandleResult& r)
    {
        // The deferred work runs first and the background work second, both on the calling thread,
        // so a test sees their effects as soon as runWork returns.
        for (const auto& work : r.after)
            work();
        for (const auto& work : r.background)
            work();
    }

    QStringList eventCodes() const
    {
        QStringList codes;
        for (const auto& e : events)
            codes << e.code;
        return codes;
    }

    gv::test::FakeClock clock;
    FakeUsers users;
    FakeServices services;
    KeptRebuildRequests rebuild;
    std::vector<model::TransInput> events;
    FakeCommandPort port;
    ClientManager manager;
};

}  // namespace gv::link::test
