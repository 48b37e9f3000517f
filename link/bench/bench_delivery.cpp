// End-to-end delivery over loopback: the server publishes a burst of
// transactions and three polling clients (127.0.0.2..4) fetch them at the
// protocol's pace. Reports per-client delivery rate, latency from publish to
// the client's online buffer, and the server's receive-thread CPU per
// delivered transaction.
#include "common/Clock.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/server/ClientLinkServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

using namespace gv::link;
using Clock = std::chrono::steady_clock;

namespace {

// Accepts any user id with password "pw", which is the password each client sends in logOn below.
class Users final : public ISystemUsers {
public:
    std::optional<SystemUser> find(const QString& id) override { return SystemUser{id, "pw"}; }
};

// The server needs these services, but the delivery path under test never depends on them, so
// every method does nothing or returns an empty or false value.
class Services final : public IServerServices {
public:
    void duplicateCardCheck() override {}
    void populateLogTable(const QString&, const QString&) override {}
    void reloadControllers() override {}
    void reloadDoors() override {}
    QString controllerStatus() override { return {}; }
    QString doorStatus(int) override { return {}; }
    bool cardExists(const QString&) override { return false; }
    bool dailyFileExists(const QString&) override { return false; }
};

// Microseconds on the steady clock. Publisher and clients share this process, so a timestamp
// written into a transaction can be compared directly with the clock on receipt.
std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Benchmarks three clients on one loopback link. Each iteration publishes burst transactions and
// then drains every client until each has its full count or 60 seconds pass.
void BM_DeliveryToThreeClients(benchmark::State& state)
{
    const int burst = int(state.range(0));
    Users users;
    Services services;
    KeptRebuildRequests rebuild;
    ClientManager manager{ClientManagerSettings{}, {}, users, services, rebuild, nullptr, gv::SystemClock::instance()};
    ServerLinkConfig cfg;
    cfg.bindAddress = "127.0.0.1";
    // Server ports of 0 are read back through commandPort() and transactionPort() when the clients
    // are configured.
    cfg.commandPort = 0;
    cfg.transactionPort = 0;
    cfg.clientCommandPort = 24010;
    cfg.clientTransactionPort = 24489;
    cfg.dropPauseMs = 0;
    ClientLinkServer server(manager, cfg);
    if (!server.start()) {
        state.SkipWithError("server ports");
        return;
    }
    std::vector<std::unique_ptr<ClientLink>> clients;
    for (int host = 2; host <= 4; ++host) {
        ClientLinkConfig c;
        c.serverAddress = "127.0.0.1";
        c.localAddress = QStringLiteral("127.0.0.%1").arg(host);
        c.serverCommandPort = server.commandPort();
        c.serverTransactionPort = server.transactionPort();
        c.clientCommandPort = cfg.clientCommandPort;
        c.clientTransactionPort = cfg.clientTransactionPort;
        c.workstation = QStringLiteral("BENCH%1").arg(host);
        // A short connect pause keeps the three log-ons quick before the timed loop starts.
        c.timings.connectPauseMs = 20;
        clients.push_back(std::make_unique<ClientLink>(c));
        if (!clients.back()->logOn(QStringLiteral("U%1").arg(host), "pw").ok) {
            state.SkipWithError("log on");
            return;
        }
    }

    std::vector<double> latenciesMs;
    double seconds = 0;
    std::int64_t delivered = 0;
    const std::int64_t cpuBefore = server.receiveCpuNs();
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < burst; ++i) {
            gv::model::TOnlineTrans t;
            t.date = "2004/03/09";
            t.code = "C0";
            // The name field carries the publish time in microseconds. The receiving side turns it
            // into a latency.
            t.name = QString::number(nowUs());
            manager.publish(gv::model::encodeClientText(t));
        }
        std::vector<int> got(clients.size(), 0);
        const auto deadline = start + std::chrono::seconds(60);
        while (std::any_of(got.begin(), got.end(), [&](int n) { return n < burst; }) && Clock::now() < deadline) {
            for (std::size_t k = 0; k < clients.size(); ++k) {
                // takeNextTransaction returns an empty transaction once the client's buffer is
                // empty. The empty date ends the drain for that client.
                for (auto t = clients[k]->takeNextTransaction(); !t.date.isEmpty(); t = clients[k]->takeNextTransaction()) {
                    if (t.code.str() != QLatin1String("C0"))
                        continue;
                    // Latency is the receipt time minus the publish time. For example, published
                    // at 1,000,000 µs and taken at 1,004,500 µs gives 4.5 ms.
                    latenciesMs.push_back(double(nowUs() - t.name.str().trimmed().toLongLong()) / 1000.0);
                    ++got[k];
                }
            }
            // Pauses 1 ms between passes so the drain loop does not spin while polls are in
            // flight.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (int n : got)
            delivered += n;
    }
    const double cpuNs = double(server.receiveCpuNs() - cpuBefore);
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // Picks the sorted sample at floor(p·(n−1)). With 240 samples, p95 is index floor(0.95·239) =
    // 227, and p = 1.0 gives the maximum.
    auto pct = [&](double p) { return latenciesMs.empty() ? 0.0 : latenciesMs[std::size_t(p * double(latenciesMs.size() - 1))]; };
    state.counters["delivered"] = double(delivered);
    // Divided by 3 because delivered adds up all three clients' counts.
    state.counters["per_client_tx_per_s"] = double(delivered) / 3.0 / seconds;
    state.counters["latency_p50_ms"] = pct(0.5);
    state.counters["latency_p95_ms"] = pct(0.95);
    state.counters["latency_max_ms"] = pct(1.0);
    state.counters["server_cpu_us_per_tx"] = delivered ? cpuNs / 1000.0 / double(delivered) : 0.0;
}

}  // namespace

// Runs bursts of 40 and 150, two iterations each, timed in wall-clock time because the work is
// spread across several threads.
BENCHMARK(BM_DeliveryToThreeClients)->Arg(40)->Arg(150)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
