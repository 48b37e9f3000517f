/*
 * Gives core-level monitor tests a full chain: the fixture's server core and simulator, one
 * logged-on client link, the client's data module on the same database, and a TClientMonitor that
 * reads the link through KeepingLink so tests can check which records reached it. Each test must
 * call start() first; it builds the members in dependency order and leaves the monitor running
 * with its status tables filled. drainUntil repeats the monitor's drain step until a condition
 * holds, and doorRow finds the rendered row of a door by its bus, unit and door number.
 */
#pragma once

#include "../MonitorFakes.h"

#include "client/GardovaDB.h"
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "server/core/tests/CoreFixture.h"
#include "testsupport/RecordingTones.h"

namespace gv::client::test {

using core::test::waitFor;

// Hands the link's records to the monitor and keeps a copy of each.
class KeepingLink final : public IMonitorLink {
public:
    // Holds a reference only; the wrapped link must outlive this object.
    explicit KeepingLink(IMonitorLink& link) : m_link(link) {}
    model::TOnlineTrans takeNextTransaction() override
    {
        model::TOnlineTrans t = m_link.takeNextTransaction();
        // Only dated records are kept; the empty record returned when nothing waits is passed on
        // but not kept.
        if (!t.date.isEmpty())
            handed.push_back(t);
        return t;
    }
    void sendCommand(const QString& code) override { m_link.sendCommand(code); }
    void setRunning(bool running) override { m_link.setRunning(running); }
    bool isDroppedByServer() const override { return m_link.isDroppedByServer(); }
    link::ControllerStatusTable& controllers() override { return m_link.controllers(); }
    link::DoorNameTable& doors() override { return m_link.doors(); }

    std::vector<model::TOnlineTrans> handed;
    // True when any kept record has the code and, if a card is given, that card too; seen("C0")
    // matches a "C0" record for any card.
    bool seen(const QString& code, const QString& card = {}) const
    {
        for (const auto& t : handed)
            if (t.code.str() == code && (card.isEmpty() || t.cardNo.str() == card))
                return true;
        return false;
    }

private:
    IMonitorLink& m_link;
};

// Sends a job the way the send-data window does for door commands: the
// operation start, the controller command, the operation end.
class LinkDoorSendData final : public download::ISendData {
public:
    explicit LinkDoorSendData(link::ClientLink& link) : m_link(link) {}
    bool run(const download::SendJob& job) override
    {
        // SecurityOn and SecurityOff both send "50" and are told apart by a "1" or "0" put before
        // each line's data. PulseOpen sends each line as it is. Any other operation returns false
        // and sends nothing.
        QString command;
        switch (job.operation) {
        case download::SendOp::SecurityOn: command = QStringLiteral("50"); break;
        case download::SendOp::SecurityOff: command = QStringLiteral("50"); break;
        case download::SendOp::PulseOpen: command = QStringLiteral("O0"); break;
        default: return false;
        }
        // "SOS" and "SOE" bracket the controller commands, one queued per job line.
        m_link.sendCommand(QStringLiteral("SOS"), {}, false);
        for (const QString& line : job.lines) {
            const QString data = job.operation == download::SendOp::SecurityOn    ? QStringLiteral("1") + line
                                 : job.operation == download::SendOp::SecurityOff ? QStringLiteral("0") + line
                                                                                   : line;
            m_link.queueControllerCommand(job.bus, job.unit, command, data);
        }
        m_link.sendCommand(QStringLiteral("SOE"), {}, false);
        // Counts completed runs only, so a test can check that a locked-out button sent nothing.
        ++runs;
        return true;
    }
    int runs = 0;

private:
    link::ClientLink& m_link;
};

// A server core with the simulator, one client link, the client's data
// module on the same database and a monitor over both. The site adds a
// Korvex-8 at bus 1 unit 3 and a Tavrin A4 at bus 0 unit 3.
class MonitorCoreFixture : public core::test::CoreFixture {
protected:
    MonitorCoreFixture()
    {
        site.controllers.push_back({1, 3, QStringLiteral("6"), sample::SampleLink::Tcp, QStringLiteral("Tower"), 8});
        site.controllers.push_back({0, 3, QStringLiteral("2"), sample::SampleLink::Serial, QStringLiteral("Gate"), 4});
    }

    void start()
    {
        run(config());
        linkA = &client(2);
        ASSERT_TRUE(linkA->logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
        module = std::make_unique<TGardovaDB>(dir.path(), clientBoxes);
        ASSERT_TRUE(module->chooseEngineAndConnect(module->connectionList().entries().front()));
        module->openAllTables();
        // Each object takes a reference to the one built before it (peer on link A, keeping on
        // peer, tables on module, monitor on keeping and tables). monitor is declared last, so it
        // is destroyed before everything it refers to.
        peer = std::make_unique<ClientLinkMonitor>(*linkA);
        keeping = std::make_unique<KeepingLink>(*peer);
        tables = std::make_unique<DataModuleMonitorTables>(*module);
        monitor = std::make_unique<TClientMonitor>(*keeping, *tables, tones);
        monitor->setView(&view);
        monitor->setRunning(true);
        monitor->refillStatusTables();
    }

    // Drains the link (as the 500 ms timer does) until the condition holds.
    bool drainUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return waitFor([&] {
            // The condition is checked after each drain, and the pair repeats until it holds or
            // timeoutMs runs out.
            monitor->drainTimerTick();
            return condition();
        }, timeoutMs);
    }

    // The door list row of bus/unit/door.
    MonitorRow doorRow(const QString& bus, const QString& unit, const QString& door)
    {
        // rows[i] is taken as the row of doors[i], matching each row to its entry by position; an
        // empty row comes back when no door matches.
        const std::vector<DoorListEntry> doors = tables->doorList();
        const std::vector<MonitorRow> rows = monitor->doorRows(doors);
        for (std::size_t i = 0; i < doors.size(); ++i)
            if (doors[i].bus == bus && doors[i].addr == unit && doors[i].doorNo == door)
                return rows[i];
        return {};
    }

    link::ClientLink* linkA = nullptr;
    gv::test::RecordingMessageBoxes clientBoxes;
    std::unique_ptr<TGardovaDB> module;
    std::unique_ptr<ClientLinkMonitor> peer;
    std::unique_ptr<KeepingLink> keeping;
    std::unique_ptr<DataModuleMonitorTables> tables;
    gv::test::RecordingTones tones;
    RecordingMonitorView view;
    std::unique_ptr<TClientMonitor> monitor;
};

}  // namespace gv::client::test
