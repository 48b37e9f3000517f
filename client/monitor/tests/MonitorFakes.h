#pragma once

#include "client/monitor/MonitorInterfaces.h"
#include "common/model/TransCodes.h"
#include "download/SendJob.h"

#include <deque>
#include <map>

namespace gv::client::test {

// A record as the link hands it over.
inline model::TOnlineTrans record(const QString& code, const QString& bus = QStringLiteral("00"),
                                  const QString& unit = QStringLiteral("01"), const QString& reader = QStringLiteral("00"),
                                  const QString& card = QStringLiteral("000123"))
{
    // Every field is filled and the date is not empty, so the monitor treats this as a real
    // record; callers vary only the code, bus, unit, reader and card.
    model::TOnlineTrans t;
    t.date = QStringLiteral("2026/12/13");
    t.time = QStringLiteral("10:00:00");
    t.code = code;
    // The description is derived from the code, so it always matches it.
    t.description = model::describeCode(code);
    t.busNo = bus;
    t.unitNo = unit;
    t.readerNo = reader;
    t.cardNo = card;
    t.controllerName = QStringLiteral("Entrance");
    t.doorName = QStringLiteral("Entrance D1");
    t.name = QStringLiteral("Ann Lee");
    t.workstation = QStringLiteral("Server");
    t.ipAddress = QStringLiteral("127.0.0.1");
    return t;
}

struct FakeMonitorLink final : IMonitorLink {
    std::deque<model::TOnlineTrans> waiting;
    QStringList sent;
    bool dropped = false;
    bool lost = false;
    bool running = false;
    link::ControllerStatusTable controllerTable;
    link::DoorNameTable doorTable;

    model::TOnlineTrans takeNextTransaction() override
    {
        // An empty queue yields a default record with no date, which is how the real link reports
        // that nothing waits.
        if (waiting.empty())
            return {};
        model::TOnlineTrans t = waiting.front();
        waiting.pop_front();
        return t;
    }
    void sendCommand(const QString& code) override { sent << code; }
    bool isDroppedByServer() const override { return dropped; }
    bool isConnectionLost() const override { return lost; }
    void setRunning(bool r) override { running = r; }
    link::ControllerStatusTable& controllers() override { return controllerTable; }
    link::DoorNameTable& doors() override { return doorTable; }
};

struct FakeMonitorTables final : IMonitorTables {
    bool connected = true;
    std::vector<DoorListEntry> doors;
    std::vector<ControllerListEntry> controllers;
    std::map<QString, QByteArray> photos;
    QStringList securityChanges;  // "name:Y"
    int doorReads = 0;

    bool databaseConnected() override { return connected; }
    std::vector<DoorListEntry> doorList() override
    {
        // Counted on every call, so tests can check how often the monitor rereads the door list.
        ++doorReads;
        return doors;
    }
    std::vector<ControllerListEntry> controllerList() override { return controllers; }
    // Sets the first door with that name to "Y" or "N" and logs "name:Y" or "name:N". With no door
    // of that name it changes nothing and returns false.
    bool setDoorSecurity(const QString& name, bool on) override
    {
        for (DoorListEntry& d : doors) {
            if (d.name == name) {
                d.security = on ? QStringLiteral("Y") : QStringLiteral("N");
                securityChanges << name + (on ? QStringLiteral(":Y") : QStringLiteral(":N"));
                return true;
            }
        }
        return false;
    }
    std::optional<QByteArray> cardPhoto(const QString& card) override
    {
        const auto it = photos.find(card);
        // Returns the stored bytes for a known card and no value for an unknown one.
        return it == photos.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    }
};

struct RecordingMonitorView final : IMonitorView {
    int broughtForward = 0;
    int doorListChanges = 0;
    int controllerListChanges = 0;
    std::vector<PanelColour> panels;
    QStringList photos;  // "card:name"
    QStringList ended;
    void bringToFront() override { ++broughtForward; }
    void doorListChanged() override { ++doorListChanges; }
    void controllerListChanged() override { ++controllerListChanges; }
    void alarmPanelChanged(PanelColour c) override { panels.push_back(c); }
    void photoOffered(const QString& card, const QString& name) override { photos << card + u':' + name; }
    void endProgram(const QString& message) override { ended << message; }
};

// Records each job; a job can be made to report a cancelled run.
struct RecordingSendData final : download::ISendData {
    std::vector<download::SendJob> jobs;
    std::function<void(const download::SendJob&)> during;
    bool result = true;
    // Keeps the job, then calls during (when set) while the run is still in progress, then returns
    // result; setting result to false makes the run report a cancel.
    bool run(const download::SendJob& job) override
    {
        jobs.push_back(job);
        if (during)
            during(job);
        return result;
    }
};

}  // namespace gv::client::test
