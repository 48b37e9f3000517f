#pragma once

#include "controllers/LinkScrambling.h"
#include "tools/simulator/SimController.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gv::sim {

enum class SimLink { Tcp, Udp, Serial };

// The controller simulator: controllers of any model at any bus and unit,
// reached as a data collector over TCP, over UDP datagrams, or on a
// pseudo-terminal serial bus, driven by script commands (see help()).
// One I/O thread serves every endpoint; replies that must come late are
// scheduled, so a late unit never holds up the others.
class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Runs one script command; returns its output (lines without the final
    // newline), or a line starting with "error:".
    QString execute(const QString& line);
    static QString help();
    bool quitRequested() const { return m_quit.load(); }

    // Runs f on the controller at bus, unit under the simulator's lock; false when there is none.
    bool withController(int bus, int unit, const std::function<void(SimController&)>& f);
    void forEachController(const std::function<void(SimController&)>& f);

    int tcpPort() const;
    int udpPort() const;
    int controlPort() const;
    QString serialPath(int bus) const;

private:
    struct Endpoint;
    struct Conn;
    struct Outgoing;

    QString cmdAdd(const QStringList& a);
    QString cmdTraffic(const QStringList& a);
    QString cmdStatus(const QStringList& a);
    QString cmdReceived(const QStringList& a);
    QString openControl(int port);
    Endpoint* endpointFor(SimLink link, const QString& key, QString* error);
    void closeEndpoints(SimLink link);
    void ioLoop();
    void serve(Endpoint& ep, int unit, const QByteArray& frame, const std::function<void(QByteArray)>& send);
    std::vector<SimController*> select(const QString& bus, const QString& unit);

    mutable std::recursive_mutex m_mutex;
    std::map<std::pair<int, int>, std::unique_ptr<SimController>> m_controllers;
    std::map<std::pair<int, int>, std::pair<SimLink, QString>> m_placement;  // (bus, unit) -> link, key
    std::vector<std::unique_ptr<Endpoint>> m_endpoints;
    std::vector<std::unique_ptr<Conn>> m_conns;
    std::vector<Outgoing> m_outgoing;
    int m_tcpPort = 7110;
    int m_udpPort = 2048;
    proto::ScrambleMasks m_masks;
    int m_controlFd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_quit{false};
    std::thread m_io;
};

}  // namespace gv::sim
