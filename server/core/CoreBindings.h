/*
 * Adapts the client link, the communication module and the transaction store to the server
 * interfaces that the monitor and housekeeping call. ClientsBinding forwards publishing, admission
 * and disconnects to the client manager and link server. PollingBinding folds both polling
 * switches onto one setter. StoreDrainBinding passes drain through. Each binding holds references
 * only, so the wrapped objects must outlive it.
 */
#pragma once

#include "common/model/TransStoreQueue.h"
#include "controllers/CommSys.h"
#include "link/server/ClientLinkServer.h"
#include "link/server/ClientManager.h"
#include "server/ServerInterfaces.h"
#include "server/store/TransactionStore.h"

namespace gv::core {

// The client manager and its sockets as the monitor and housekeeping see them.
class ClientsBinding final : public server::IClientManager {
public:
    ClientsBinding(link::ClientManager& manager, link::ClientLinkServer& server) : m_manager(manager), m_server(server)
    {
    }
    void publishToAllClients(const QString& clientText) override { m_manager.publish(clientText); }
    // "Restricted" is the inverse of accepting new connections.
    void setConnectionsRestricted(bool restricted) override { m_manager.setAccepting(!restricted); }
    int connectedClientCount() const override
    {
        int n = 0;
        // Client slots are numbered from 1 to SlotCount inclusive.
        for (int s = 1; s <= link::SlotCount; ++s)
            n += m_manager.slot(s).inUse ? 1 : 0;
        return n;
    }
    void disconnectClient(int slot) override { m_server.dropSlot(slot); }
    void disconnectAllClients() override { m_server.dropAll(); }

private:
    link::ClientManager& m_manager;
    link::ClientLinkServer& m_server;
};

// The communication module's switches: "enabled" and "started" move together.
class PollingBinding final : public server::IPolling {
public:
    explicit PollingBinding(proto::TCommSys& comm) : m_comm(comm) {}
    void setPollingEnabled(bool on) override { m_comm.setPollingEnabled(on); }
    // It uses the same setter as setPollingEnabled, so whichever is called last decides.
    void setPollingStarted(bool on) override { m_comm.setPollingEnabled(on); }

private:
    proto::TCommSys& m_comm;
};

// Writes everything queued so far (the window's exit path).
class StoreDrainBinding final : public server::IStoreDrain {
public:
    explicit StoreDrainBinding(store::TTransactionStore& store) : m_store(store) {}
    bool drain() override { return m_store.drain(); }

private:
    store::TTransactionStore& m_store;
};

}  // namespace gv::core
