#pragma once

#include "client/monitor/MonitorInterfaces.h"

namespace gv::link {
class ClientLink;
}

namespace gv::client {

class TGardovaDB;

// The monitor's link: the client link itself.
class ClientLinkMonitor final : public IMonitorLink {
public:
    explicit ClientLinkMonitor(link::ClientLink& link) : m_link(link) {}
    model::TOnlineTrans takeNextTransaction() override;
    void sendCommand(const QString& code) override;
    bool isDroppedByServer() const override;
    bool isConnectionLost() const override;
    void setRunning(bool running) override;
    link::ControllerStatusTable& controllers() override;
    link::DoorNameTable& doors() override;

private:
    link::ClientLink& m_link;
};

// The monitor's tables: the data module's database. Door security changes
// are announced like every other change of the door table.
class DataModuleMonitorTables final : public IMonitorTables {
public:
    explicit DataModuleMonitorTables(TGardovaDB& module) : m_module(module) {}
    bool databaseConnected() override;
    std::vector<DoorListEntry> doorList() override;
    std::vector<ControllerListEntry> controllerList() override;
    bool setDoorSecurity(const QString& doorName, bool on) override;
    std::optional<QByteArray> cardPhoto(const QString& cardNo) override;
    std::vector<CardUserEntry> cardUsers(CardUserList list, const QString& today) override;

private:
    TGardovaDB& m_module;
};

}  // namespace gv::client
