#pragma once

#include "attendance/rebuild/RebuildStatus.h"
#include "common/Beeper.h"
#include "common/ToneOutput.h"
#include "common/model/TransactionLog.h"

#include <QString>

#include <functional>
#include <optional>

// What the server's logic core needs of the modules around it (client
// manager, communication module, attendance rebuild, sound, processes). Each
// front end binds these to the real modules; tests bind fakes.
namespace gv::server {

// The title of every message box of the server.
inline constexpr const char* kServerTitle = "Gardova Server";

using ITransactionLog = model::ITransactionLog;
using BuilderTransactionLog = model::BuilderTransactionLog;
using IRebuildStatus = attendance::rebuild::IRebuildStatus;

// The client manager as the monitor and the housekeeping see it.
class IClientManager {
public:
    virtual ~IClientManager() = default;
    // The 156-character client text, for every client slot.
    virtual void publishToAllClients(const QString& clientText) = 0;
    // While restricted, new client connections are refused.
    virtual void setConnectionsRestricted(bool restricted) = 0;
    virtual int connectedClientCount() const = 0;
    virtual void disconnectClient(int slot) = 0;
    virtual void disconnectAllClients() = 0;
};

// The communication module's polling switches.
class IPolling {
public:
    virtual ~IPolling() = default;
    virtual void setPollingEnabled(bool on) = 0;
    virtual void setPollingStarted(bool on) = 0;
};

// Rebuilds the in-memory controller and door tables from the database.
class IConfigReloader {
public:
    virtual ~IConfigReloader() = default;
    virtual void reloadControllers() = 0;
    virtual void reloadDoors() = 0;
};

using gv::IToneOutput;
using gv::PanelColour;
using gv::SilentToneOutput;
using gv::TBeeper;

// Starts a program without waiting for it.
class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    // programPath is the program's full path; False with a message for the
    // operator when the program cannot be started.
    virtual bool startDetached(const QString& programPath, const QString& workingFolder, QString* error) = 0;
};

// The store's last writing at shutdown.
class IStoreDrain {
public:
    virtual ~IStoreDrain() = default;
    virtual bool drain() = 0;
};

// Asks the operator for a password; nothing when the dialog was cancelled.
using PasswordPrompt = std::function<std::optional<QString>()>;

}  // namespace gv::server
