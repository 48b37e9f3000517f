#pragma once

// gvserver and gvsim as processes on a fresh folder, with fixed ports so the
// server can be killed and started again where its clients expect it, and a
// client link of this process on 127.0.0.2 against it.
#include "Soak.h"

#include "client/monitor/ClientMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "client/monitor/tests/MonitorFakes.h"
#include "link/client/ClientLink.h"
#include "link/proto/LinkConstants.h"
#include "link/proto/UdpSocket.h"

#include "testsupport/RecordingTones.h"

#include <QElapsedTimer>

#include <memory>

namespace gv::reliability {

using gv::test::waitFor;

// One unit on each kind of link.
inline sample::SampleSite rigSite()
{
    sample::SampleSite s = sample::demoSite();
    s.controllers = {{0, 1, QStringLiteral("2"), sample::SampleLink::Serial, QStringLiteral("Entrance"), 4},
                     {1, 2, QStringLiteral("5"), sample::SampleLink::Tcp, QStringLiteral("Warehouse"), 4},
                     {2, 3, QStringLiteral("4"), sample::SampleLink::Udp, QStringLiteral("Laboratory"), 2}};
    return s;
}

class ServerRig {
public:
    ServerRig() : site(rigSite())
    {
        soak::installSite(dir.path(), site);
        sim = std::make_unique<soak::SimProcess>(site);
    }
    ~ServerRig()
    {
        kill();
    }

    // Starts gvserver and waits until its client links are open: a
    // disconnect byte (which takes no slot) is answered with "Connected".
    bool start()
    {
        server = std::make_unique<QProcess>();
        soak::startServer(*server, dir.path(), *sim, ports);
        if (!server->waitForStarted())
            return false;
        link::UdpSocket probe;
        if (!probe.bind(QStringLiteral("127.0.0.5"), ports.clientCommand)
            || !probe.connectTo(QStringLiteral("127.0.0.1"), ports.command))
            return false;
        return waitFor(
            [&] {
                if (server->state() != QProcess::Running)
                    return true;
                probe.send(QByteArray(1, link::DisconnectByte));
                const link::UdpSocket::Received r = probe.receive(200);
                return r.status == link::UdpSocket::Status::Data && r.bytes.startsWith(link::ConnectedText);
            },
            60000, 10)
            && server->state() == QProcess::Running;
    }

    // SIGKILL: the server ends without a word to its clients.
    void kill()
    {
        if (!server)
            return;
        server->kill();
        server->waitForFinished(10000);
        server.reset();
    }

    QString serverErrors() const
    {
        return QString::fromLocal8Bit(soak::readFile(QDir(dir.path()).filePath(QStringLiteral("server.err"))));
    }

    link::ClientLinkConfig linkConfig() const
    {
        link::ClientLinkConfig c;
        c.serverAddress = QStringLiteral("127.0.0.1");
        c.localAddress = QStringLiteral("127.0.0.2");
        c.serverCommandPort = ports.command;
        c.serverTransactionPort = ports.transaction;
        c.clientCommandPort = ports.clientCommand;
        c.clientTransactionPort = ports.clientTransaction;
        c.workstation = QStringLiteral("WS2");
        c.timings.connectPauseMs = 20;
        return c;
    }

    QStringList simCommand(const QString& line) { return sim->command(line, 1); }

    gv::test::TempDir dir;
    sample::SampleSite site;
    std::unique_ptr<soak::SimProcess> sim;
    soak::ServerPorts ports;
    std::unique_ptr<QProcess> server;
};

constexpr int FailureLimit = 50;

// A client as the program runs it: the link, and the main window's monitor
// draining it and watching the server every second.
struct RunningClient {
    explicit RunningClient(link::ClientLinkConfig cfg)
        : link(std::move(cfg)), peer(link), monitor(peer, tables, tones)
    {
        monitor.setView(&view);
    }

    bool logOn()
    {
        const link::CommandReply r = link.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara"));
        if (!r.ok) {
            ADD_FAILURE() << "log-on: " << r.text.toStdString();
            return false;
        }
        monitor.setRunning(true);
        return true;
    }

    // The two timers of the main window.
    void tick()
    {
        monitor.drainTimerTick();
        monitor.beeperTimerTick();
    }

    bool sawCard(const QString& card) const
    {
        for (const model::TOnlineTrans& t : monitor.onlineList())
            if (t.cardNo.str() == card && t.code.str().startsWith(u'C'))
                return true;
        return false;
    }

    link::ClientLink link;
    client::ClientLinkMonitor peer;
    client::test::FakeMonitorTables tables;
    gv::test::RecordingTones tones;
    client::test::RecordingMonitorView view;
    client::TClientMonitor monitor;
};

struct GoneFigures {
    qint64 noticedMs = -1;  // kill to the first failed receive
    qint64 endedMs = -1;    // kill to the message
    qint64 refusedMs = -1;  // a log-on while the server is away, until it fails
    qint64 logOnMs = -1;    // a new client's log-on to the server started again
};

class ServerGoneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.sim->ready()) << "gvsim did not start";
        ASSERT_TRUE(rig.start()) << rig.serverErrors().toStdString();
    }

    // A swipe at the serial unit reaches the client.
    bool swipeReaches(RunningClient& c, const QString& card)
    {
        if (rig.simCommand(QStringLiteral("swipe 0 1 00 ") + card).value(0) != u"ok")
            return false;
        return waitFor([&] {
            c.tick();
            return c.sawCard(card);
        }, 20000);
    }

    // The server killed under a running client that goes on until the
    // link is given up; the program started again logs on to the server
    // started again and works.
    GoneFigures killAndComeBack(const link::ClientLinkConfig& cfg, int giveUpWithinMs = 60000)
    {
        auto first = std::make_unique<RunningClient>(cfg);
        GoneFigures f;
        if (!first->logOn() || !swipeReaches(*first, QStringLiteral("100001"))) {
            ADD_FAILURE() << "the client did not work before the server went";
            return f;
        }
        EXPECT_EQ(first->link.linkFailures(), 0);

        QElapsedTimer gone;
        rig.kill();
        gone.start();
        bool endedEarly = false;
        const bool ended = waitFor([&] {
            // Read before the tick: while fewer than fifty have failed, the
            // link polls on and the program does not end.
            const int failures = first->link.linkFailures();
            const bool terminating = first->link.isTerminating();
            first->tick();
            if (failures > 0 && f.noticedMs < 0)
                f.noticedMs = gone.elapsed();
            if (failures < FailureLimit && (terminating || !first->view.ended.isEmpty()))
                endedEarly = true;
            return !first->view.ended.isEmpty();
        }, giveUpWithinMs, 5);
        f.endedMs = gone.elapsed();
        EXPECT_TRUE(ended) << "the program did not end within " << giveUpWithinMs << " ms";
        EXPECT_FALSE(endedEarly) << "the link was given up before fifty failures";
        EXPECT_EQ(first->view.ended, QStringList{client::TClientMonitor::ConnectionLostText});
        EXPECT_TRUE(first->link.isTerminating());
        for (int i = 0; i < 3; ++i)
            first->tick();
        EXPECT_EQ(first->view.ended.size(), 1) << "said once";

        // The program started again while the server is still away: its
        // log-on fails after the command wait with the connection error.
        {
            link::ClientLinkConfig other = cfg;
            other.localAddress = QStringLiteral("127.0.0.4");
            link::ClientLink early(other);
            QElapsedTimer waited;
            waited.start();
            const link::CommandReply r = early.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara"));
            f.refusedMs = waited.elapsed();
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.text, QStringLiteral("Connection Error : 127.0.0.1 IP Address"));
            EXPECT_FALSE(early.isConnected());
        }

        // The program ends; started again, it logs on to the server that is back.
        if (!rig.start()) {
            ADD_FAILURE() << rig.serverErrors().toStdString();
            return f;
        }
        EXPECT_EQ(first->link.linkFailures(), FailureLimit) << "no poll after the link was given up";
        first.reset();
        QElapsedTimer back;
        back.start();
        RunningClient second(cfg);
        if (!second.logOn())
            return f;
        f.logOnMs = back.elapsed();
        EXPECT_TRUE(swipeReaches(second, QStringLiteral("100002")));
        const link::CommandReply status = second.link.sendCommand(QStringLiteral("SSC"), {}, true);
        EXPECT_TRUE(status.received);
        EXPECT_EQ(status.text.left(2), u"NU") << "bus 0: unit 0 not defined, unit 1 up";
        EXPECT_TRUE(second.view.ended.isEmpty());

        return f;
    }

    ServerRig rig;
};

}  // namespace gv::reliability
