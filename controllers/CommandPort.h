#pragma once

#include "controllers/Exchange.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace gv::proto {

// What the client manager's command thread needs of the communication
// module: one exchange with a controller (serialised with polling by the
// exchange lock), the network link's pending-command slot, and suspending
// the poll threads. The communication module implements it; tests use fakes.
class ICommandPort {
public:
    virtual ~ICommandPort() = default;

    // Is the unit defined in the controller table, and is it on a TCP stream (link kind "C")?
    virtual bool isDefined(int bus, int unit) const = 0;
    virtual bool isOnTcpStream(int bus, int unit) const = 0;

    // Runs one exchange with the unit under the exchange lock, on the unit's
    // own link (serial bus, TCP stream or datagrams). request.unit and
    // request.link are filled in by the module.
    virtual ExchangeOutcome exchange(int bus, int unit, ExchangeRequest request) = 0;

    // The network link's pending-command slot: hand a command over (clearing
    // the reply), and read the three-character reply once the socket has
    // delivered one.
    virtual void handOverPendingCommand(int bus, int unit, const QByteArray& command, const QByteArray& data) = 0;
    virtual std::optional<QByteArray> pendingReply() const = 0;

    // "SOS"/"SOE": no new poll exchange starts while suspended.
    virtual void suspendPolling() = 0;
    virtual void resumePolling() = 0;
};

}  // namespace gv::proto
