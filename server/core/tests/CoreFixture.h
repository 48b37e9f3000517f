/*
 * Test fixture that installs a sample site into a temporary folder's embedded database and starts
 * the in-process simulator for its controllers. It then drives a TServerCore through start, login
 * and activate with short timings, and gives helpers that open client links on loopback hosts and
 * collect what those links receive. SetUp must run before config(), because config() reads the
 * simulator's ports. run() must come before client(), because clientConfig() reads the link ports
 * the core actually opened. TearDown drops the clients before it shuts the core down.
 */
#pragma once

#include "testsupport/WaitFor.h"
#include "common/Dbf.h"
#include "common/IniFile.h"
#include "common/db/Passwords.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/proto/UdpSocket.h"
#include "server/app/sample/SampleSite.h"
#include "server/core/ServerCore.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"
#include "tools/simulator/Simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

namespace gv::core::test {

using gv::test::waitFor;

// Serial, TCP and datagram controllers of three models.
inline sample::SampleSite testSite()
{
    sample::SampleSite s = sample::demoSite();
    s.controllers = {{0, 1, QStringLiteral("2"), sample::SampleLink::Serial, QStringLiteral("Entrance"), 4},
                     {1, 2, QStringLiteral("5"), sample::SampleLink::Tcp, QStringLiteral("Warehouse"), 4},
                     {2, 3, QStringLiteral("4"), sample::SampleLink::Udp, QStringLiteral("Laboratory"), 2}};
    return s;
}

// Installs the site into the folder's embedded database.
inline void installSite(const QString& folder, const sample::SampleSite& site)
{
    db::Database db(db::DataSourceRegistry(folder).resolve(QStringLiteral("GvcsServer")));
    sample::installSampleSite(db, site);
    // A second operator for a second client.
    db::Query q(db, QStringLiteral("INSERT INTO CSUSERCS (T_USERID, T_USERN, T_PASS, T_REMOTE, T_MENU) VALUES (?, ?, ?, ?, ?)"));
    // The five strings are bound in the column order of the INSERT.
    const char* values[] = {"Anna", "Anna Operator", "pw", "Y", "00"};
    for (int i = 0; i < 5; ++i)
        q.bind(i, QString::fromLatin1(values[i]));
    q.execute();
    // Quick password hashes: the fixture logs in often.
    TIniFile(QDir(folder).filePath(QString::fromLatin1(server::ServerIni::fileName)))
        .writeInteger("Security", "PasswordIterations", db::PasswordPolicy::kMinIterations);
}

// Every row of every daily file of the folder, oldest file first: "code:card".
inline QStringList dailyRows(const QString& logFolder)
{
    QStringList rows;
    // Only files matching Tr*.DBF are read, in file-name order.
    const QStringList files = QDir(logFolder).entryList({QStringLiteral("Tr*.DBF")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        try {
            const dbf::Table t = dbf::Table::open(QDir(logFolder).filePath(f));
            for (std::uint32_t i = 0; i < t.recordCount(); ++i)
                rows << t.value(i, QStringLiteral("TRANS_CODE")).trimmed() + u':' +
                            t.value(i, QStringLiteral("CARDNO")).trimmed();
        } catch (const std::exception&) {
            // One unreadable file empties the whole result, so a caller never gets a partial list.
            return {};
        }
    }
    return rows;
}

// The core on a temporary folder with SQLite, against the in-process
// simulator, with real client links on loopback addresses 127.0.0.2 and up.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the simulator pick free ports; config() reads them back through tcpPort()
        // and udpPort().
        ASSERT_EQ(sim.execute(QStringLiteral("tcp-port 0")), u"ok");
        ASSERT_EQ(sim.execute(QStringLiteral("udp-port 0")), u"ok");
        for (const QString& line : sample::simulatorCommands(site))
            ASSERT_FALSE(sim.execute(line).startsWith(u"error")) << line.toStdString();
        installSite(dir.path(), site);
    }

    void TearDown() override
    {
        // The client links are destroyed before the core shuts down.
        clients.clear();
        if (core)
            core->shutdown();
    }

    ServerCoreConfig config()
    {
        ServerCoreConfig c;
        c.programFolder = dir.path();
        c.link.bindAddress = QStringLiteral("127.0.0.1");
        // Port 0 lets the link server choose its ports; clientConfig() reads the chosen ones back
        // from linkServer().
        c.link.commandPort = 0;
        c.link.transactionPort = 0;
        c.link.dropPauseMs = 0;
        pickClientPorts(c.link);
        c.feedPort = 0;
        c.feedAddress = QHostAddress::LocalHost;
        c.collectorPort = sim.tcpPort();
        c.datagramLocalPorts = std::vector<int>{0};
        c.datagramBindAddress = QStringLiteral("127.0.0.1");
        c.datagramRemotePort = sim.udpPort();
        proto::CommTimings t;
        t.unitPauseMs = 10;
        t.tcpPauseMs = 0;
        t.tcpConnectWaitMs = 500;
        t.tcpReplyWaitMs = 200;
        t.disabledSleepMs = 20;
        t.idlePassMs = 10;
        t.reopenPauseMs = 5;
        t.receptionTimeScale = 50;
        c.timings = t;
        // Short online and store intervals, 20 and 100 ms, so rows reach the clients and the daily
        // files soon after a poll.
        c.onlineIntervalMs = 20;
        c.storeIntervalMs = 100;
        return c;
    }

    // Starts, logs in as the seeded operator and activates the core.
    void run(ServerCoreConfig c)
    {
        linkConfig = c.link;
        core = std::make_unique<TServerCore>(c, boxes);
        QString error;
        ASSERT_TRUE(core->start(&error)) << error.toStdString();
        ASSERT_EQ(core->login(QStringLiteral("GvcsServer"), QStringLiteral("Tavrin"), QStringLiteral("Ridara")),
                  server::LoginOutcome::LoggedIn);
        BusPorts ports;
        // Only bus 0 gets a serial port: the simulator's serial path for bus 0, where the site's
        // serial controller sits.
        ports.port[0] = sim.serialPath(0);
        ASSERT_TRUE(core->activate(ports, &error)) << error.toStdString();
    }

    static void pickClientPorts(link::ServerLinkConfig& cfg)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            link::UdpSocket a, b;
            if (!a.bind(QStringLiteral("127.0.0.2"), 0) || !b.bind(QStringLiteral("127.0.0.2"), 0))
                continue;
            const auto pa = a.localPort(), pb = b.localPort();
            link::UdpSocket x, y;
            if (x.bind(QStringLiteral("127.0.0.3"), pa) && y.bind(QStringLiteral("127.0.0.3"), pb)) {
                cfg.clientCommandPort = pa;
                cfg.clientTransactionPort = pb;
                return;
            }
        }
    }

    // A link from 127.0.0.<host> to the core, with short pauses.
    link::ClientLinkConfig clientConfig(int host) const
    {
        link::ClientLinkConfig c;
        c.serverAddress = QStringLiteral("127.0.0.1");
        // Each client binds its own loopback host, so several clients can share the same client
        // command and transaction ports.
        c.localAddress = QStringLiteral("127.0.0.%1").arg(host);
        c.serverCommandPort = core->linkServer().commandPort();
        c.serverTransactionPort = core->linkServer().transactionPort();
        c.clientCommandPort = linkConfig.clientCommandPort;
        c.clientTransactionPort = linkConfig.clientTransactionPort;
        c.workstation = QStringLiteral("WS%1").arg(host);
        c.timings.connectPauseMs = 20;
        c.timings.idleDelayMs = 50;
        c.timings.queuePauseMs = 0;
        return c;
    }

    link::ClientLink& client(int host, QByteArray linkKey = {}, int commandWaitSteps = 200)
    {
        link::ClientLinkConfig c = clientConfig(host);
        c.linkKey = std::move(linkKey);
        c.timings.commandWaitSteps = commandWaitSteps;
        return client(c);
    }

    link::ClientLink& client(const link::ClientLinkConfig& c)
    {
        // The links are owned by the fixture and live until TearDown. The returned reference stays
        // valid as the vector grows, because each link is held through its own unique_ptr.
        clients.push_back(std::make_unique<link::ClientLink>(c));
        EXPECT_TRUE(clients.back()->startError().isEmpty()) << clients.back()->startError().toStdString();
        return *clients.back();
    }

    // Every transaction the client has taken so far, kept across calls.
    std::vector<model::TOnlineTrans>& taken(link::ClientLink& c)
    {
        auto& list = m_taken[&c];
        // Transactions are drained until takeNextTransaction gives one with an empty date. They
        // are appended to this client's list, so each call returns everything taken so far.
        for (model::TOnlineTrans t = c.takeNextTransaction(); !t.date.isEmpty(); t = c.takeNextTransaction())
            list.push_back(t);
        return list;
    }
    // "code:card" of each.
    QStringList received(link::ClientLink& c)
    {
        QStringList out;
        for (const auto& t : taken(c))
            out << t.code.str() + u':' + t.cardNo.str();
        return out;
    }

    std::int64_t polls(int bus, int unit)
    {
        std::int64_t n = 0;
        // The number of "M0" requests the simulated controller at this bus and unit has received;
        // n stays 0 unless the callback sets it.
        sim.withController(bus, unit, [&](sim::SimController& c) { n = c.requests("M0"); });
        return n;
    }

    gv::test::TempDir dir;
    sim::Simulator sim;
    sample::SampleSite site = testSite();
    gv::test::RecordingMessageBoxes boxes;
    link::ServerLinkConfig linkConfig;
    std::unique_ptr<TServerCore> core;
    std::vector<std::unique_ptr<link::ClientLink>> clients;

private:
    // Keyed by the client's address, so each link keeps its own accumulated list.
    std::map<link::ClientLink*, std::vector<model::TOnlineTrans>> m_taken;
};

}  // namespace gv::core::test
