/*
 * Builds a test rig that connects a communication module to an in-process simulator. add()
 * registers each unit both with the simulator and with in-memory configuration rows. build() then
 * creates the module from settings that point at the simulator's ports and serial paths, and loads
 * the controller and door tables from those rows. Records the module produces land in the store
 * queue, which records() drains; withCode() filters them and polls() reads how many "M0" requests
 * a simulated unit has seen. Every add() must come before build(), because build() reads the rows
 * and the serial buses only once.
 */
#pragma once

#include "common/Clock.h"
#include "common/model/ControllerReload.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "controllers/CommSys.h"
#include "controllers/OnlineLineBuffer.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"
#include "tools/simulator/Simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace gv::sim::test {

// How a unit is reached; it decides both the simulator transport named in add() and the site its
// configuration row points to.
enum class Link { Tcp, Udp, Serial };

// Any value other than Tcp or Udp gives "serial"; for network links the same word is also used as
// the site name in the rows.
inline const char* linkName(Link l)
{
    return l == Link::Tcp ? "tcp" : l == Link::Udp ? "udp" : "serial";
}

using gv::test::waitFor;

// Configuration source kept in plain containers; each call returns a copy of the current contents,
// so edits made after build() only count at a later reload.
class MemoryRows final : public model::ControllerRowSource {
public:
    std::vector<model::ControllerRow> controllers;
    std::map<QString, model::SiteRow> sites;
    std::vector<model::DoorRow> doors;
    std::vector<model::ControllerRow> controllerRows() override { return controllers; }
    // An unknown site name gives nullopt, not a default row.
    std::optional<model::SiteRow> site(const QString& name) override
    {
        const auto it = sites.find(name);
        return it == sites.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<model::DoorRow> doorRows() override { return doors; }
};

// Card-holder directory backed by a map, which can be told to fail its next lookups.
class MemoryCards final : public model::ICardHolderDirectory {
public:
    std::map<QString, model::CardHolder> holders;
    // Setting this to N makes the next N lookups throw, because each throwing call decrements it
    // first; the atomic lets the test thread set it while poll threads read it.
    std::atomic<int> throwTimes{0};  // the next lookups throw, as a failing database would
    std::optional<model::CardHolder> lookup(const QString& cardNo) override
    {
        if (throwTimes.load() > 0) {
            --throwTimes;
            throw std::runtime_error("card table unavailable");
        }
        const auto it = holders.find(cardNo);
        return it == holders.end() ? std::nullopt : std::optional(it->second);
    }
    // Always reports success and records nothing.
    bool touchLastSeen(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return true;
    }
};

// A communication module wired to an in-process simulator, with short
// pauses and time-outs (a silent unit costs about 100 ms a poll).
class CommHarness {
public:
    gv::test::TempDir dir;
    model::ControllerTable table;
    model::DoorTable doors;
    MemoryCards cards;
    MemoryRows rows;
    model::TransStoreQueue queue;
    proto::OnlineLineBuffer online;
    // The builder is given table, doors, cards, queue and online, so those members must be
    // declared above it, since members are constructed in declaration order.
    model::TransactionBuilder builder{table, doors, cards, queue, online, SystemClock::instance()};
    std::unique_ptr<Simulator> sim = std::make_unique<Simulator>();
    std::unique_ptr<proto::TCommSys> comm;
    std::function<void(proto::CommSettings&)> adjustSettings;  // applied by build()

    // build() later reads the ports back with tcpPort() and udpPort(), so the module is given
    // whatever ports the simulator ends up on.
    CommHarness()
    {
        EXPECT_EQ(sim->execute(QStringLiteral("tcp-port 0")), u"ok");
        EXPECT_EQ(sim->execute(QStringLiteral("udp-port 0")), u"ok");
    }
    // Stops the module's threads before the members they use are destroyed.
    ~CommHarness()
    {
        if (comm)
            comm->shutdown();
    }

    static proto::CommTimings fastTimings()
    {
        proto::CommTimings t;
        t.unitPauseMs = 0;
        t.tcpPauseMs = 0;
        t.tcpConnectWaitMs = 500;
        t.tcpReplyWaitMs = 100;
        t.disabledSleepMs = 20;
        t.idlePassMs = 10;
        t.reopenPauseMs = 5;
        t.exceptionPauseMs = 20;
        t.receptionTimeScale = 50;
        return t;
    }

    // Adds the controller to the simulator and to the configuration rows.
    void add(int bus, int unit, const QString& model, Link link, const QString& name = QString())
    {
        // ASSERT_FALSE leaves only add() on failure, not the test, and no configuration row is
        // added in that case.
        const QString out = sim->execute(QStringLiteral("add %1 %2 %3 %4").arg(bus).arg(unit).arg(model).arg(linkName(link)));
        ASSERT_FALSE(out.startsWith(u"error")) << out.toStdString();
        model::ControllerRow r;
        // With no name given, bus 1 unit 6 becomes "C1-6".
        r.name = name.isEmpty() ? QStringLiteral("C%1-%2").arg(bus).arg(unit) : name;
        r.busNo = QString::number(bus);
        r.addr = QString::number(unit);
        r.type = model;
        r.site = link == Link::Serial ? QStringLiteral("Local") : QString::fromLatin1(linkName(link));
        rows.controllers.push_back(r);
        // Both network sites are rewritten on every add(), so a test that edits a site field must
        // do it after its last add().
        rows.sites[QStringLiteral("tcp")] = model::SiteRow{QStringLiteral("tcp"), QStringLiteral("N"), QStringLiteral("C"), QStringLiteral("127.0.0.1")};
        rows.sites[QStringLiteral("udp")] = model::SiteRow{QStringLiteral("udp"), QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("127.0.0.1")};
        // A set, so a bus is opened once in build() however many serial units it has.
        if (link == Link::Serial)
            serialBuses.insert(bus);
    }

    // Creates the module (after every add) and loads the controller table.
    void build(proto::CommTimings timings = fastTimings())
    {
        proto::CommSettings s;
        s.timings = timings;
        s.tcpPort = sim->tcpPort();
        s.datagramLocalPorts = {0};
        s.datagramBindAddress = QStringLiteral("127.0.0.1");
        s.datagramRemotePort = sim->udpPort();
        s.errorLogPath = dir.file(QStringLiteral("ERROR.LOG"));
        // The hook runs after every default above, so it can override any of them.
        if (adjustSettings)
            adjustSettings(s);
        comm = std::make_unique<proto::TCommSys>(s, table, builder);
        // Serial buses are opened before the network and before the table is loaded.
        for (int bus : serialBuses)
            ASSERT_TRUE(comm->openSerialBusPath(bus, sim->serialPath(bus), 2400));
        ASSERT_TRUE(comm->openNetwork());
        // The controller table is reloaded through withTable(); the door table is filled directly.
        comm->withTable([&](model::ControllerTable& t) { model::reloadControllers(t, rows); });
        model::reloadDoors(doors, rows);
    }

    // Takes everything now queued; a second call returns only what was queued since.
    std::vector<model::TTransRecord> records()
    {
        std::vector<model::TTransRecord> out;
        model::TTransRecord r;
        while (queue.take(r))
            out.push_back(r);
        return out;
    }

    static std::vector<model::TTransRecord> withCode(const std::vector<model::TTransRecord>& all, const char* code)
    {
        std::vector<model::TTransRecord> out;
        for (const auto& r : all) {
            if (r.code.str() == QLatin1String(code))
                out.push_back(r);
        }
        return out;
    }

    // Stays 0 if the callback is never run for this bus and unit.
    std::int64_t polls(int bus, int unit)
    {
        std::int64_t n = 0;
        sim->withController(bus, unit, [&](SimController& c) { n = c.requests("M0"); });
        return n;
    }

    // Buses with at least one serial unit; filled by add(), read by build().
    std::set<int> serialBuses;
};

}  // namespace gv::sim::test
