#pragma once

#include "controllers/CommSettings.h"
#include "link/server/ClientLinkServer.h"

#include <QHostAddress>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace gv::core {

// Where a running server keeps its files and which ports it uses. The
// defaults are the system's; tests move ports and shorten pauses.
struct ServerCoreConfig {
    QString programFolder;  // INI files, Log, Export, the store spill, ERROR.LOG
    // gvbackup's absolute path; empty: beside the running program (see
    // THousekeeping::backupProgramPath).
    QString backupProgram;

    // The client links (command and transaction datagrams).
    link::ServerLinkConfig link;
    // Laid over [Client] Allow and [Client] LinkKeyFile of "GVCSSVR.INI" when set.
    std::optional<QString> clientAllow;  // client addresses and subnets; empty: everyone
    std::optional<QString> linkKeyFile;  // empty: the default wire format

    // The transaction feed; -1 leaves it closed, 0 picks a free port.
    int feedPort = 1024;
    // Laid over [Feed] Address and [Feed] Allow of "GVCSSVR.INI" when set.
    std::optional<QHostAddress> feedAddress;
    std::optional<QString> feedAllow;  // client addresses and subnets; empty: everyone

    // Laid over what "Tavrin.ini" says when set.
    std::optional<int> collectorPort;  // CVPortNo
    std::optional<std::vector<int>> datagramLocalPorts;
    std::optional<QString> datagramBindAddress;
    std::optional<int> datagramRemotePort;
    std::optional<proto::CommTimings> timings;

    std::size_t commandQueueCapacity = link::CommandQueue::DefaultCapacity;  // per client slot

    int onlineIntervalMs = 500;  // online lines to the monitor
    int storeIntervalMs = 1000;  // queued records to the daily files
    int secondIntervalMs = 1000; // beeper, clock change, automatic export
    int rebuildScheduleIntervalMs = 60000;  // the auto-rebuild schedule's tick
};

// The serial port of each of buses 0..2: empty (closed), a COM number
// ("1".."8" or "COM1".."COM8", mapped through section Ports of "Tavrin.ini")
// or a device path.
struct BusPorts {
    std::array<QString, 3> port;
    int baud = 2400;
};

// A COM number 1..8 of a port text, or none when the text is a device path or empty.
std::optional<int> comNumber(const QString& port);

}  // namespace gv::core
