// Events through poll -> store journal (synced per reply) -> daily file
// (synced per batch), against the same path without the journal, measured
// in the same run: sixteen datagram units of the in-process simulator that
// hand out nine events a poll, no pauses between units. Reports events per
// second of each and their ratio. The files go to the current folder (a real
// disk, so that the syncs cost what they cost):
//   bench_journal_path --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "common/model/ControllerReload.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "controllers/CommSys.h"
#include "controllers/OnlineLineBuffer.h"
#include "server/core/QueuePollJournal.h"
#include "server/store/StoreJournal.h"
#include "server/store/TransactionStore.h"
#include "tools/simulator/Simulator.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace gv;

namespace {

class Rows final : public model::ControllerRowSource {
public:
    std::vector<model::ControllerRow> rows;
    model::SiteRow udp{QStringLiteral("udp"), QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("127.0.0.1")};
    std::vector<model::ControllerRow> controllerRows() override { return rows; }
    std::optional<model::SiteRow> site(const QString& name) override
    {
        return name == u"udp" ? std::optional(udp) : std::nullopt;
    }
    std::vector<model::DoorRow> doorRows() override { return {}; }
};

class NoCards final : public model::ICardHolderDirectory {
public:
    std::optional<model::CardHolder> lookup(const QString&) override { return std::nullopt; }
    bool touchLastSeen(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return true;
    }
};

// One server's path from the units to the daily files, with or without the journal.
struct Path {
    QTemporaryDir dir{QDir::current().filePath(QStringLiteral("bench-journal-XXXXXX"))};
    model::ControllerTable table;
    model::DoorTable doors;
    NoCards cards;
    std::unique_ptr<store::TStoreJournal> journal;
    std::unique_ptr<model::TransStoreQueue> queue;
    proto::OnlineLineBuffer online;
    std::unique_ptr<model::TransactionBuilder> builder;
    std::unique_ptr<store::TTransactionStore> store;
    std::unique_ptr<core::QueuePollJournal> pollJournal;
    sim::Simulator sim;
    std::unique_ptr<proto::TCommSys> comm;

    explicit Path(bool withJournal)
    {
        if (withJournal)
            journal = std::make_unique<store::TStoreJournal>(dir.filePath(QStringLiteral("StoreQueue.jnl")));
        queue = std::make_unique<model::TransStoreQueue>(model::TransStoreQueue::DefaultCapacity, journal.get());
        builder = std::make_unique<model::TransactionBuilder>(table, doors, cards, *queue, online,
                                                              SystemClock::instance());
        store = std::make_unique<store::TTransactionStore>(dir.filePath(QStringLiteral("Log")), *queue);
        sim.execute(QStringLiteral("udp-port 0"));
        Rows rows;
        for (int u = 0; u < 16; ++u) {
            sim.execute(QStringLiteral("add 0 %1 2 udp").arg(u));
            rows.rows.push_back({QStringLiteral("U%1").arg(u), QStringLiteral("0"), QString::number(u),
                                 QStringLiteral("2"), QStringLiteral("udp")});
        }
        sim.execute(QStringLiteral("traffic * * max"));
        proto::CommSettings s;
        s.timings.unitPauseMs = 0;
        s.datagramLocalPorts = {0};
        s.datagramBindAddress = QStringLiteral("127.0.0.1");
        s.datagramRemotePort = sim.udpPort();
        s.errorLogPath = dir.filePath(QStringLiteral("ERROR.LOG"));
        comm = std::make_unique<proto::TCommSys>(s, table, *builder);
        if (journal) {
            pollJournal = std::make_unique<core::QueuePollJournal>(*queue);
            comm->setPollJournal(pollJournal.get());
        }
        comm->openNetwork();
        comm->withTable([&](model::ControllerTable& t) { model::reloadControllers(t, rows); });
        comm->runPass(0);  // the first pass asks each unit for its position
        store->tick();
    }

    // One pass and the store's tick after it: seconds taken, events stored.
    std::pair<double, int> pass()
    {
        const auto t0 = std::chrono::steady_clock::now();
        comm->runPass(0);
        const int stored = store->tick();
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), stored};
    }
};

void BM_PollJournalDailyFile(benchmark::State& state)
{
    Path bare(false);
    Path journaled(true);
    double bareSeconds = 0, journalSeconds = 0;
    long long bareEvents = 0, journalEvents = 0;
    for (auto _ : state) {
        // Alternating, so that both see the same machine.
        const auto [bs, be] = bare.pass();
        const auto [js, je] = journaled.pass();
        bareSeconds += bs;
        bareEvents += be;
        journalSeconds += js;
        journalEvents += je;
        state.SetIterationTime(js);
    }
    const double bareRate = bareEvents / bareSeconds;
    const double journalRate = journalEvents / journalSeconds;
    state.counters["bare_events_per_s"] = bareRate;
    state.counters["journal_events_per_s"] = journalRate;
    state.counters["journal_to_bare"] = journalRate / bareRate;
    // The wire's ceiling: about 45 events a second per bus.
    state.counters["journal_to_wire"] = journalRate / 45.0;
}

}  // namespace

BENCHMARK(BM_PollJournalDailyFile)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
