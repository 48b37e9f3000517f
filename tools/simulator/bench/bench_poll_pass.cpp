// One pass of a poll thread over sixteen units that answer at once, with the
// system's default pauses (200 ms a unit). Reports the pass time as a ratio
// to 16 x 200 ms and the poll thread's CPU time per exchange.
// Argument 0: serial bus (pseudo-terminal), 1: datagrams; second argument:
// events per reply (0 or 9).
#include "common/model/ControllerReload.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "controllers/CommSys.h"
#include "controllers/OnlineLineBuffer.h"
#include "tools/simulator/Simulator.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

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

// Every card lookup finds no holder, and touchLastSeen reports success without keeping anything.
class NoCards final : public model::ICardHolderDirectory {
public:
    std::optional<model::CardHolder> lookup(const QString&) override { return std::nullopt; }
    bool touchLastSeen(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return true;
    }
};

// Counts CPU time of the calling thread only, so the simulator's I/O thread is left out; for
// example 2 s and 500000000 ns give 2.5.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_PollPassSixteenUnits(benchmark::State& state)
{
    const bool datagrams = state.range(0) == 1;
    const bool events = state.range(1) > 0;
    QTemporaryDir dir;
    model::ControllerTable table;
    model::DoorTable doors;
    NoCards cards;
    model::TransStoreQueue queue(1 << 20);
    proto::OnlineLineBuffer online;
    model::TransactionBuilder builder(table, doors, cards, queue, online, SystemClock::instance());
    sim::Simulator sim;
    // The port chosen here is read back below through udpPort() as the remote port, so the
    // benchmark depends on no fixed port.
    sim.execute(QStringLiteral("udp-port 0"));
    Rows rows;
    for (int u = 0; u < 16; ++u) {
        // Sixteen units 0 to 15 on bus 0, model 2, each mirrored by a row named U0 to U15; only
        // datagram rows carry the site "udp", which Rows::site resolves, while serial rows have an
        // empty site.
        sim.execute(QStringLiteral("add 0 %1 2 %2").arg(u).arg(datagrams ? u"udp" : u"serial"));
        rows.rows.push_back({QStringLiteral("U%1").arg(u), QStringLiteral("0"), QString::number(u), QStringLiteral("2"),
                             datagrams ? QStringLiteral("udp") : QString()});
    }
    // Applies to every bus and unit, giving the events per reply counted by the second argument.
    if (events)
        sim.execute(QStringLiteral("traffic * * max"));
    proto::CommSettings s;  // default pauses and time-outs
    // Both ends stay on loopback, so the poll thread talks only to the simulator.
    s.datagramLocalPorts = {0};
    s.datagramBindAddress = QStringLiteral("127.0.0.1");
    s.datagramRemotePort = sim.udpPort();
    s.errorLogPath = dir.filePath(QStringLiteral("ERROR.LOG"));
    proto::TCommSys comm(s, table, builder);
    comm.openNetwork();
    // Only the serial variant attaches bus 0 to the simulator's pseudo-terminal, at 9600 baud.
    if (!datagrams)
        comm.openSerialBusPath(0, sim.serialPath(0), 9600);
    comm.withTable([&](model::ControllerTable& t) { model::reloadControllers(t, rows); });
    comm.runPass(0);  // the first pass asks each unit for its position

    // Taken after the warm-up pass so the reopen count covers timed passes only.
    const int opens0 = comm.serialOpenCount(0);
    double wall = 0, cpu = 0;
    std::uint64_t exchanges = 0;
    model::TTransRecord drop;
    for (auto _ : state) {
        const std::uint64_t x0 = comm.exchangeCount();
        const double c0 = threadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        comm.runPass(0);
        const auto t1 = std::chrono::steady_clock::now();
        cpu += threadCpuSeconds() - c0;
        wall += std::chrono::duration<double>(t1 - t0).count();
        exchanges += comm.exchangeCount() - x0;
        // With manual time only the runPass interval counts; draining the queue below is paused so
        // it neither adds time nor lets transactions pile up across passes.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.PauseTiming();
        while (queue.take(drop)) {
        }
        state.ResumeTiming();
    }
    const double passes = double(state.iterations());
    state.counters["pass_s"] = wall / passes;
    // 3.2 s is 16 units times the 200 ms pause, so 1.0 means the pass took exactly the sum of
    // pauses.
    state.counters["ratio_to_3.2s"] = wall / passes / 3.2;
    // The serial port's reopen before every 21st exchange adds its 1000 ms pause.
    const double reopens = double(comm.serialOpenCount(0) - opens0);
    state.counters["reopens"] = reopens;
    // For example wall 10.6 s over 3 passes with one 1000 ms reopen gives (10.6 - 1.0) / 3 / 3.2 =
    // 1.0.
    state.counters["ratio_without_reopen"] = (wall - reopens * s.timings.reopenPauseMs / 1000.0) / passes / 3.2;
    // Guarded so a run with no exchanges reports 0 instead of dividing by zero.
    state.counters["cpu_us_per_exchange"] = exchanges ? cpu * 1e6 / double(exchanges) : 0;
    state.counters["exchanges_per_pass"] = double(exchanges) / passes;
}

}  // namespace

// Four variants (datagrams 0 or 1, events 0 or 9), three timed passes each, reported in
// milliseconds.
BENCHMARK(BM_PollPassSixteenUnits)
    ->ArgsProduct({{0, 1}, {0, 9}})
    ->ArgNames({"datagrams", "events"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
