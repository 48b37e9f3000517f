/*
 * Builds a loopback fixture that runs a real link server and real clients over UDP on 127.0.0.x.
 * It uses scripted users, stub services, and a fake command port behind a real command executor
 * and command thread. Every event the manager or executor records goes to one shared list and is
 * also encoded and published to the clients' transaction rings. Tests create clients with
 * client(), wait with eventually(), and read back codes through eventCodes() and received(). SetUp
 * starts the server and then the command thread; TearDown releases any held populate, stops the
 * thread, and destroys clients before the server.
 */
#pragma once

#include "link/tests/FakeCommandPort.h"
#include "common/Clock.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/server/ClientLinkServer.h"
#include "link/server/CommandThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <thread>

namespace gv::link::test {

// A fixed table of three user IDs with their passwords; any other ID is unknown.
class Users final : public ISystemUsers {
public:
    std::optional<SystemUser> find(const QString& id) override
    {
        static const std::map<QString, SystemUser> rows{
            {"Tavrin", {"Tavrin", "Ridara"}}, {"Anna", {"Anna", "pw"}}, {"张伟张伟", {"张伟张伟", "密码"}}};
        const auto it = rows.find(id);
        return it == rows.end() ? std::nullopt : std::optional(it->second);
    }
};

class Services final : public IServerServices {
public:
    // Counts entries into populateLogTable, whether or not they are held.
    std::atomic<int> populating{0};
    // Counts populates that got past the gate.
    std::atomic<int> populated{0};
    void duplicateCardCheck() override {}
    // Held while hold() is in force, as a long populate would be.
    void populateLogTable(const QString&, const QString&) override
    {
        ++populating;
        std::unique_lock lock(m_gate);
        // Blocks while hold() is in force; the predicate guards against spurious wake-ups.
        m_open.wait(lock, [this] { return !m_held; });
        ++populated;
    }
    void hold()
    {
        std::lock_guard lock(m_gate);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_gate);
            m_held = false;
        }
        // Notifies after the lock is released so woken waiters can take it at once.
        m_open.notify_all();
    }
    void reloadControllers() override {}
    void reloadDoors() override {}
    QString controllerStatus() override { return QString(64, 'U'); }
    // Buses 0 to 3 report 256 'N' characters; any other bus answers empty, which an SSD for bus 4
    // passes to the client.
    QString doorStatus(int bus) override { return bus < 4 ? QString(256, 'N') : QString(); }
    bool cardExists(const QString&) override { return false; }
    bool dailyFileExists(const QString&) override { return false; }

private:
    std::mutex m_gate;
    std::condition_variable m_open;
    bool m_held = false;
};

// Waits, checking every few milliseconds, until the condition holds or the time is up.
template <class F>
bool eventually(F condition, int timeoutMs = 10000)
{
    // Polls every 5 ms against a steady-clock deadline, returning false once the timeout passes
    // without the condition holding.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A real server side and real clients over loopback, each client on its own
// loopback address. Every event the server records is published to the rings
// as the monitor would.
class LoopbackFixture : public ::testing::Test {
protected:
    // Derived fixtures pass other manager settings, such as a link key; every event the manager
    // records goes through record().
    explicit LoopbackFixture(ClientManagerSettings settings = ClientManagerSettings{3, "/srv", 600})
        : manager{std::move(settings), [this](const model::TransInput& in) { record(in); }, users, services, rebuild,
                  &port, SystemClock::instance()}
    {
    }

    void SetUp() override
    {
        ServerLinkConfig cfg;
        cfg.bindAddress = bindAddress;
        // Port 0 lets the system choose free ports, read back later through commandPort() and
        // transactionPort().
        cfg.commandPort = 0;
        cfg.transactionPort = 0;
        // No timer runs, so timeouts happen only when a test calls manager.tick().
        cfg.runTimer = false;
        cfg.dropPauseMs = 0;
        pickClientPorts(cfg);
        server = std::make_unique<ClientLinkServer>(manager, cfg);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        // Copied after start so client() can read the client ports chosen by pickClientPorts.
        config = cfg;
        // Started only after the server is up, so queued commands have a server to report to.
        commandThread.start();
    }

    void TearDown() override
    {
        // Releases a populate that a test left held, so stopping the command thread and destroying
        // the server cannot wait on it forever.
        services.release();
        commandThread.stop();
        clients.clear();
        server.reset();
    }

    static void pickClientPorts(ServerLinkConfig& cfg)
    {
        // Ports free on every client address used by the tests.
        for (int attempt = 0; attempt < 50; ++attempt) {
            UdpSocket a, b;
            if (!a.bind("127.0.0.2", 0) || !b.bind("127.0.0.2", 0))
                continue;
            const auto pa = a.localPort(), pb = b.localPort();
            bool free = true;
            for (int host = 3; host <= 6 && free; ++host) {
                UdpSocket x, y;
                free = x.bind(QStringLiteral("127.0.0.%1").arg(host), pa) && y.bind(QStringLiteral("127.0.0.%1").arg(host), pb);
            }
            if (free) {
                cfg.clientCommandPort = pa;
                cfg.clientTransactionPort = pb;
                return;
            }
        }
    }

    // Each client binds its own 127.0.0.host address with the shared client ports.
    // commandWaitSteps shortens how long it waits for command answers; an empty linkKey means no
    // key.
    ClientLink& client(int host, int commandWaitSteps = 200, QByteArray linkKey = {})
    {
        ClientLinkConfig c;
        c.linkKey = std::move(linkKey);
        c.serverAddress = serverAddress;
        c.localAddress = QStringLiteral("127.0.0.%1").arg(host);
        c.serverCommandPort = server->commandPort();
        c.serverTransactionPort = server->transactionPort();
        c.clientCommandPort = config.clientCommandPort;
        c.clientTransactionPort = config.clientTransactionPort;
        c.workstation = QStringLiteral("WS%1").arg(host);
        c.timings.connectPauseMs = 20;
        c.timings.idleDelayMs = 50;
        c.timings.commandWaitSteps = commandWaitSteps;
        c.timings.queuePauseMs = 0;
        clients.push_back(std::make_unique<ClientLink>(c));
        // EXPECT rather than ASSERT, since the function must still return the reference.
        EXPECT_TRUE(clients.back()->startError().isEmpty()) << clients.back()->startError().toStdString();
        return *clients.back();
    }

    // Stores the event for eventCodes(), then publishes it the way the monitor would. A missing
    // date or time is filled in because received() stops at a transaction whose date is empty.
    void record(const model::TransInput& in)
    {
        {
            std::lock_guard lock(eventLock);
            events.push_back(in);
        }
        model::TOnlineTrans t;
        t.date = in.date.isEmpty() ? QStringLiteral("2004/03/09") : in.date;
        t.time = in.time.isEmpty() ? QStringLiteral("08:00:00") : in.time;
        t.code = in.code;
        t.cardNo = in.card;
        t.name = in.detail;
        t.busNo = in.bus;
        t.unitNo = in.unit;
        t.workstation = in.workstation;
        t.ipAddress = in.ipAddress;
        manager.publish(model::encodeClientText(t));
    }

    QStringList eventCodes()
    {
        std::lock_guard lock(eventLock);
        QStringList codes;
        for (const auto& e : events)
            codes << e.code;
        return codes;
    }

    // Codes of every transaction the client has taken so far, kept across calls.
    QStringList& received(ClientLink& c)
    {
        // Kept per client, so codes taken in earlier calls stay in the list.
        QStringList& list = taken[&c];
        // An empty date marks that no transaction is waiting.
        for (model::TOnlineTrans t = c.takeNextTransaction(); !t.date.isEmpty(); t = c.takeNextTransaction())
            list << t.code.str() + ":" + t.cardNo.str();
        return list;
    }

    QString bindAddress = QStringLiteral("127.0.0.1");    // where the server listens
    QString serverAddress = QStringLiteral("127.0.0.1");  // where the clients write to
    Users users;
    Services services;
    KeptRebuildRequests rebuild;
    FakeCommandPort port;
    std::mutex eventLock;
    std::vector<model::TransInput> events;
    // Declared after users, services, rebuild and port, since members are built in declaration
    // order and the manager's constructor takes them.
    ClientManager manager;
    // The executor records its outcomes through the same record(), so command results reach the
    // rings like any other event.
    CommandExecutor executor{port, [this](const model::TransInput& in) { record(in); }, 0, [](int) {}};
    // Needs both manager and executor, which are declared above it.
    CommandThread commandThread{manager, executor};
    ServerLinkConfig config;
    std::unique_ptr<ClientLinkServer> server;
    std::vector<std::unique_ptr<ClientLink>> clients;
    // Keyed by client address; the entries outlive the clients until the fixture ends.
    std::map<ClientLink*, QStringList> taken;
};

}  // namespace gv::link::test
