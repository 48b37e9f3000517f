/*
 * Runs end-to-end tests of the link server and clients over loopback. They cover log-on answers
 * and the client limit, code-page handling of user IDs, refusal while not accepting, timeout of a
 * silent client, and history for a late client. They also cover controller command outcomes
 * reaching every client, outcome watching, polling suspend and resume, report and drop flags,
 * garbage datagrams, and a held populate that must not block others. Delayed refusals are served
 * without stalling other clients. Most tests log on first, then drive the fake port or services
 * and wait with eventually().
 */
#include "LoopbackFixture.h"

#include "testsupport/ScopedCodePage.h"

#include <thread>

using namespace gv::link;
using namespace gv::link::test;

namespace {

// A card event carrying only a code and card, so record() fills in the date and time.
gv::model::TransInput cardEvent(const QString& card)
{
    gv::model::TransInput in;
    in.code = "C0";
    in.card = card;
    return in;
}

}  // namespace

TEST_F(LoopbackFixture, LogOnAnswersAndAFourthClientIsRefused)
{
    ClientLink& a = client(2);
    ClientLink& b = client(3);
    ClientLink& c = client(4);
    const CommandReply first = a.logOn("Tavrin", "Ridara");
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.text, "Connected");
    EXPECT_TRUE(a.isConnected());
    const struct {
        const char* user;
        const char* password;
        const char* answer;
        bool ok;
    } cases[] = {
        {"Tavrin", "Ridara", "Already Logged On!", false},
        {"Nobody", "x", "Wrong Password!", false},
        {"Anna", "bad", "Wrong Password!", false},
        {"Anna", "pw", "Connected", true},
    };
    for (const auto& k : cases) {
        const CommandReply r = b.logOn(k.user, k.password);
        EXPECT_EQ(r.text, k.answer) << k.user;
        EXPECT_EQ(r.ok, k.ok) << k.user;
    }
    // An empty user is refused by password, yet the client stays connected, since its handshake
    // had already succeeded.
    EXPECT_TRUE(c.logOn("", "").text == "Wrong Password!");
    EXPECT_TRUE(c.isConnected());

    // Only 10 wait steps, so the refused fourth client gives up quickly.
    ClientLink& fourth = client(5, 10);
    const CommandReply refused = fourth.logOn("Tavrin", "Ridara");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.text.startsWith("Connection Error :"));
    // One S0 for each of the three clients that got a connection; the fourth adds none.
    EXPECT_EQ(eventCodes().count("S0"), 3);

    // After "SLO" a new "SLS" needs no new handshake.
    EXPECT_TRUE(a.sendCommand("SLO", {}, true).ok);
    EXPECT_EQ(a.logOn("Tavrin", "Ridara").text, "Connected");
    // Logging on again after SLO must not record another S0.
    EXPECT_EQ(eventCodes().count("S0"), 3);
    EXPECT_EQ(a.sendCommand("SSC", {}, true).text, QString(64, 'U'));
    EXPECT_EQ(a.sendCommand("SSD", "4", true).text, "");
}

TEST_F(LoopbackFixture, UserIdsAndTransactionsTravelInTheInstallationsCodePage)
{
    // Sets the installation's code page to GBK for this test, so user IDs and texts are encoded as
    // double-byte characters.
    const gv::test::ScopedCodePage cp(u"GBK");
    ClientLink& a = client(2);
    // The user ID field holds 8 bytes: four of these characters, not half of a fifth.
    const CommandReply r = a.logOn(QString::fromUtf8("张伟张伟张"), QString::fromUtf8("密码"));
    EXPECT_EQ(r.text, "Connected");
    EXPECT_TRUE(r.ok);
    // The log-in event comes back as a client text of 156 bytes; its card column holds 6.
    ASSERT_TRUE(eventually([&] { return received(a).contains(QString::fromUtf8("SG:张伟张")); }));
}

TEST_F(LoopbackFixture, RestrictedConnectionsAreRejectedWithSd)
{
    // While not accepting, a connection attempt is rejected and an Sd event recorded.
    manager.setAccepting(false);
    ClientLink& a = client(2, 10);
    EXPECT_FALSE(a.logOn("Tavrin", "Ridara").ok);
    EXPECT_TRUE(eventCodes().contains("Sd"));
    manager.setAccepting(true);
}

TEST_F(LoopbackFixture, ASilentClientTimesOutWithS1AndIsNoLongerServed)
{
    ClientLink& a = client(2, 10);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    // Stops the client polling, so only the server's timeout can free its slot.
    a.setRunning(false);  // no more polls
    ASSERT_TRUE(eventually([&] {
        // The fixture runs no timer, so each poll of the condition drives one tick.
        manager.tick();
        return !manager.slot(1).inUse;
    }));
    std::unique_lock lock(eventLock);
    const auto s1 = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.code == "S1"; });
    ASSERT_NE(s1, events.end());
    // The S1 event names the silent client's address.
    EXPECT_EQ(s1->ipAddress, "127.0.0.2");
    lock.unlock();
    // Once timed out the client is no longer served, so a command fails.
    EXPECT_FALSE(a.sendCommand("STR", {}, true).ok);
}

TEST_F(LoopbackFixture, ALateClientReceivesTheHistoryOldestFirstThenNewTransactions)
{
    // Published before any client exists, so they can reach the client only as history.
    for (int i = 1; i <= 5; ++i)
        record(cardEvent(QStringLiteral("00000%1").arg(i)));
    ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    ASSERT_TRUE(eventually([&] { return received(a).size() >= 7; }));
    // History comes first in publish order, followed by the client's own handshake (S0) and log-on
    // (SG).
    const QStringList expected{"C0:000001", "C0:000002", "C0:000003", "C0:000004", "C0:000005", "S0:", "SG:Tavrin"};
    EXPECT_EQ(received(a).mid(0, 7), expected);
    record(cardEvent("000006"));
    ASSERT_TRUE(eventually([&] { return received(a).contains("C0:000006"); }));
}

TEST_F(LoopbackFixture, ControllerCommandsRunAndTheirOutcomesReachEveryClient)
{
    ClientLink& a = client(2);
    ClientLink& b = client(3);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    ASSERT_TRUE(b.logOn("Anna", "pw").ok);
    port.outcome = FakeCommandPort::reply("O0", '1');
    EXPECT_TRUE(a.queueControllerCommand(0, 3, "O0", "2"));
    ASSERT_TRUE(eventually([&] { return eventCodes().contains("F3"); }));
    // The next exchange gets no reply, so b's command must end in an E3 outcome.
    port.outcome = {gv::proto::ExchangeResult::NoReply, {}};
    EXPECT_TRUE(b.queueControllerCommand(0, 3, "O0", "1"));
    for (ClientLink* c : {&a, &b}) {
        ASSERT_TRUE(eventually([&] { return received(*c).contains("E3:1"); }));
        const QStringList& got = received(*c);
        // The first command's texts run S7, D3 then F3, consecutively in every client's list.
        const auto s7 = got.indexOf("S7:Tavrin");
        ASSERT_GE(s7, 0);
        EXPECT_EQ(got.mid(s7, 3), (QStringList{"S7:Tavrin", "D3:2", "F3:2"}));
    }
}

TEST_F(LoopbackFixture, AWatchingClientCollectsItsOwnOutcomesAndStillBuffersThem)
{
    ClientLink& a = client(2);
    ClientLink& b = client(3);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    ASSERT_TRUE(b.logOn("Anna", "pw").ok);
    // Both watch, but only the client that queued the command collects its outcomes.
    a.beginOutcomeWatch();
    b.beginOutcomeWatch();
    port.outcome = FakeCommandPort::reply("O0", '1');
    // The awaited call answers once the server has queued the command on bus 1.
    EXPECT_EQ(a.queueControllerCommandAwaited(1, 3, "O0", "2"), QueueAnswer::Queued);
    std::vector<OwnOutcome> got;
    ASSERT_TRUE(eventually([&] {
        for (const OwnOutcome& o : a.takeOutcomes(10))
            got.push_back(o);
        return got.size() >= 2;
    }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, 'D');
    // D arrives before F, matching the order the texts are published.
    EXPECT_EQ(got[1].kind, 'F');
    for (const OwnOutcome& o : got) {
        EXPECT_EQ(o.letter, '3');
        EXPECT_EQ(o.bus, 1);
        EXPECT_EQ(o.unit, 3);
        EXPECT_EQ(o.detail, "2");
    }
    // The other workstation saw the texts but collected none of them.
    ASSERT_TRUE(eventually([&] { return received(b).contains("F3:2"); }));
    // b collected no outcomes of its own; the texts still went to its buffer.
    EXPECT_TRUE(b.takeOutcomes(0).empty());
    // a's watch took the outcomes without removing them from its transaction buffer.
    EXPECT_TRUE(received(a).contains("F3:2"));
    a.endOutcomeWatch();
    b.endOutcomeWatch();
}

TEST_F(LoopbackFixture, OperationStartAndEndSuspendAndResumePolling)
{
    ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    a.sendCommand("SOS", {}, false);
    // SOS suspends the port's polling once and SOE resumes it, returning the counter to 0.
    ASSERT_TRUE(eventually([&] { return port.suspended == 1; }));
    a.sendCommand("SOE", {}, false);
    ASSERT_TRUE(eventually([&] { return port.suspended == 0; }));
}

TEST_F(LoopbackFixture, DroppedAndReportReadyBytesReachTheClient)
{
    ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    // SPT starts a populate for the given selection; the client's report-ready flag is then
    // expected to be set.
    a.sendCommand("SPT", "20040301  20040309*[]", false);
    ASSERT_TRUE(eventually([&] { return a.isReportReady(); }));
    EXPECT_EQ(services.populated, 1);
    // Slot 1 is the first client's; the drop must reach the client and free the slot.
    server->dropSlot(1);
    ASSERT_TRUE(eventually([&] { return a.isDroppedByServer(); }));
    EXPECT_FALSE(manager.slot(1).inUse);
}

TEST_F(LoopbackFixture, GarbageDatagramsGetNoAnswerAndTheServerKeepsServing)
{
    ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    UdpSocket raw;
    ASSERT_TRUE(raw.bind("127.0.0.6", config.clientCommandPort));
    // The payload of a well-formed SCC, sent from an address that never logged on.
    const QByteArray scc = QByteArray("SCC").leftJustified(249, ' ');
    // Covers all zeros, one byte short, oversized, a mangled log-on, a single byte and the stray
    // SCC; each goes to both server ports.
    const QByteArray datagrams[] = {QByteArray(249, '\0'), QByteArray(248, 'S'), QByteArray(501, 'S'),
                                    QByteArray("SG1") + QByteArray(246, 'x'), QByteArray(1, 0x13), scc};
    for (const QByteArray& d : datagrams) {
        raw.sendTo(d, "127.0.0.1", server->commandPort());
        raw.sendTo(d, "127.0.0.1", server->transactionPort());
    }
    // Nothing may answer on the raw socket within 300 ms.
    EXPECT_EQ(raw.receive(300).status, UdpSocket::Status::Timeout);
    // The logged-on client is still served normally afterwards.
    EXPECT_EQ(a.sendCommand("STR", {}, true).text, "1");
}

TEST_F(LoopbackFixture, APopulateDoesNotHoldUpTheOtherClients)
{
    ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    // The next populate blocks in the stub until release().
    services.hold();
    a.sendCommand("SPT", "20040301  20040309*[]", false);
    ASSERT_TRUE(eventually([&] { return services.populating == 1; }));

    // While it runs, another operator logs on and both get their answers (2 s waits).
    ClientLink& b = client(3, 40);
    EXPECT_TRUE(b.logOn("Anna", "pw").ok);
    EXPECT_EQ(a.sendCommand("STR", {}, true).text, "1");
    // The populate is still held, so no report can be ready yet.
    EXPECT_FALSE(a.isReportReady());

    services.release();
    ASSERT_TRUE(eventually([&] { return a.isReportReady() && b.isReportReady(); }));
    // Both clients report ready, yet only one populate ran.
    EXPECT_EQ(services.populated, 1);
}

namespace {

// The server listens on every address; the clients write to another loopback
// address than the one the routing table would answer from.
class AnyAddressLoopback : public LoopbackFixture {
protected:
    AnyAddressLoopback()
    {
        bindAddress = QStringLiteral("0.0.0.0");
        serverAddress = QStringLiteral("127.0.0.5");
    }
};

}  // namespace

TEST_F(AnyAddressLoopback, AClientIsAnsweredFromTheAddressItWroteTo)
{
    ClientLink& a = client(2, 40);
    ASSERT_TRUE(a.logOn("Tavrin", "Ridara").ok);
    // The SQ1 answer is 14 characters long.
    EXPECT_EQ(a.sendCommand("SQ1", {}, true).text.size(), 14);
    record(cardEvent("000007"));
    ASSERT_TRUE(eventually([&] { return received(a).contains("C0:000007"); }));
    a.sendCommand("SPT", "20040301  20040309*[]", false);
    ASSERT_TRUE(eventually([&] { return a.isReportReady(); }));
    server->dropSlot(1);
    ASSERT_TRUE(eventually([&] { return a.isDroppedByServer(); }));
}

TEST_F(LoopbackFixture, ARefusedLogOnIsAnsweredLaterWhileOtherClientsAreServed)
{
    // Three wrong passwords are answered at once; the fourth is the one the server delays.
    ClientLink& guesser = client(2);
    ClientLink& other = client(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(guesser.logOn("Tavrin", QStringLiteral("bad%1").arg(i)).text, "Wrong Password!");
    // The fourth refusal waits two seconds on the server; the link answers others meanwhile.
    CommandReply late;
    std::thread t([&] { late = guesser.logOn("Tavrin", "bad3"); });
    // Waits until the server holds the guesser's refusal as a delayed reply.
    ASSERT_TRUE(eventually([&] { return server->delayedReplies() == 1; }));
    const CommandReply served = other.logOn("Tavrin", "Ridara");
    // Read while the delayed reply is still pending, proving other clients were served in the
    // meantime.
    const std::size_t pendingWhileServed = server->delayedReplies();
    t.join();
    EXPECT_EQ(served.text, "Connected");
    EXPECT_EQ(pendingWhileServed, 1u);
    EXPECT_EQ(late.text, "Wrong Password!");
    EXPECT_EQ(server->delayedReplies(), 0u);
    // The delayed refusal records exactly one S5.
    EXPECT_EQ(eventCodes().count("S5"), 1);
}
