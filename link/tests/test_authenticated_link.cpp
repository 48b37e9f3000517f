/*
 * Tests the link with a shared link key. Clients holding the installation's key log on, run server
 * and controller commands, and receive transactions, including the command's outcome. A client
 * with no key or a different key is refused, records S2 per attempt, and leaves its slot
 * unsecured. A keyed client refuses a server that runs without a key.
 */
#include "LoopbackFixture.h"

using namespace gv::link;
using namespace gv::link::test;

namespace {

// Any 32 bytes serve; the tests only compare a matching key against a missing or different one.
const QByteArray InstallationKey(32, '\x5A');

ClientManagerSettings keyed()
{
    // The plain fixture's default settings plus the key.
    ClientManagerSettings s{3, "/srv", 600};
    s.linkKey = InstallationKey;
    return s;
}

class KeyedLoopback : public LoopbackFixture {
protected:
    KeyedLoopback() : LoopbackFixture(keyed()) {}
};

}  // namespace

TEST_F(KeyedLoopback, ClientsWithTheKeyLogOnRunCommandsAndReceiveTransactions)
{
    ClientLink& a = client(2, 200, InstallationKey);
    ClientLink& b = client(3, 200, InstallationKey);
    const CommandReply logOn = a.logOn("Tavrin", "Ridara");
    EXPECT_TRUE(logOn.ok);
    EXPECT_EQ(logOn.text, "Connected");
    ASSERT_TRUE(b.logOn("Anna", "pw").ok);
    EXPECT_EQ(a.sendCommand("SSC", {}, true).text, QString(64, 'U'));
    // Bus 4 has no doors in the stub services, so the status comes back empty.
    EXPECT_EQ(b.sendCommand("SSD", "4", true).text, "");
    EXPECT_TRUE(a.sendCommand("SQ1", {}, true).ok);

    // Every exchange will now answer as a valid reply echoing O0 with result '1'.
    port.outcome = FakeCommandPort::reply("O0", '1');
    EXPECT_TRUE(a.queueControllerCommand(0, 3, "O0", "2"));
    // F3 is recorded by the executor once the queued command has run on the command thread.
    ASSERT_TRUE(eventually([&] { return eventCodes().contains("F3"); }));
    // Both clients poll the log-ins and the command's outcome over the sealed transaction link.
    for (ClientLink* c : {&a, &b})
        ASSERT_TRUE(eventually([&] {
            const QStringList& got = received(*c);
            return got.contains("SG:Tavrin") && got.contains("SG:Anna") && got.contains("F3:2");
        }));
    EXPECT_EQ(a.sendCommand("SLO", {}, true).text, "Connected");
}

TEST_F(KeyedLoopback, AClientWithoutTheKeyOrWithAnotherKeyCannotLogOn)
{
    const struct {
        int host;
        QByteArray key;
        const char* says;
    } cases[] = {
        {2, {}, "requires a link key"},
        {3, QByteArray(32, '\x01'), "does not match"},
    };
    for (const auto& k : cases) {
        // A shorter command wait (100 steps) keeps each refused log-on quick.
        ClientLink& c = client(k.host, 100, k.key);
        const CommandReply r = c.logOn("Tavrin", "Ridara");
        EXPECT_FALSE(r.ok) << k.says;
        EXPECT_TRUE(r.text.contains(QLatin1String(k.says))) << r.text.toStdString();
        EXPECT_FALSE(c.isConnected()) << k.says;
        // A slot exists for the client address even though the log-on failed; the test expects it
        // to remain unsecured.
        const auto slot = manager.findSlot(QStringLiteral("127.0.0.%1").arg(k.host));
        ASSERT_TRUE(slot) << k.says;
        EXPECT_FALSE(manager.slot(*slot).secured) << k.says;
    }
    // One S2 per refused client, and no log-on event at all.
    EXPECT_EQ(eventCodes().count("S2"), 2);
    EXPECT_FALSE(eventCodes().contains("SG"));
}

// The plain fixture runs without a key, so a keyed client must refuse it.
TEST_F(LoopbackFixture, AClientWithAKeyRefusesAServerWithoutOne)
{
    ClientLink& c = client(2, 100, InstallationKey);
    const CommandReply r = c.logOn("Tavrin", "Ridara");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.contains(QLatin1String("does not use a link key"))) << r.text.toStdString();
    EXPECT_FALSE(eventCodes().contains("SG"));
}
