#pragma once

// gvserver and gvsim as processes on a fresh folder, with fixed ports so the
// server can be killed and started again where its clients expect it, and a
// client link of this process on 127.0.0.2 against it.
#include "Soak.h"

#include "link/client/ClientLink.h"
#include "link/proto/LinkConstants.h"
#include "link/proto/UdpSocket.h"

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

}  // namespace gv::reliability
