// Cards sent by the send-data run through a real server core to a datagram
// controller of the in-process simulator: the default pace against the
// compatible one, and the command thread's own rate as the bound.
//
//   bench_send [cards] [compatible-cards] [plain-cards]   (defaults 10000, 100, 1000)
// "plain" is the default pace with the link's poll at its live-monitor pace
// (25 ms after a transaction, 1000 ms after none) while outcomes are watched.
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/Passwords.h"
#include "download/SendData.h"
#include "link/proto/UdpSocket.h"
#include "server/app/sample/SampleSite.h"
#include "server/core/ServerCore.h"
#include "server/settings/ServerSettings.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "tools/simulator/Simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace gv;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The one simulated controller that every run targets; start puts it on a datagram link, and
// executed counts its requests.
constexpr int Bus = 2, Unit = 3;

double secondsSince(SteadyClock::time_point t)
{
    return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

// A simulator, a server core whose database lives in a temporary folder, and one client link.
// start must succeed before send, commandThreadRate or serve are used.
struct Bench {
    QTemporaryDir dir;
    sim::Simulator sim;
    test::RecordingMessageBoxes boxes;
    std::unique_ptr<core::TServerCore> core;
    core::ServerCoreConfig cfg;
    std::unique_ptr<link::ClientLink> client;

    // Order matters here. The simulator's datagram port must exist before the core's config points
    // at it. The sample site is written to the database before the core starts. The client is made
    // only after the core's link server knows its ports. Ports set to 0 are chosen by the system.
    bool start()
    {
        if (sim.execute(QStringLiteral("udp-port 0")) != u"ok")
            return false;
        sample::SampleSite site = sample::demoSite();
        site.controllers = {{Bus, Unit, QStringLiteral("4"), sample::SampleLink::Udp, QStringLiteral("Laboratory"), 2}};
        for (const QString& line : sample::simulatorCommands(site))
            if (sim.execute(line).startsWith(u"error"))
                return false;
        {
            // Scoped so the database object is gone before the core starts.
            db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
            sample::installSampleSite(db, site);
        }
        TIniFile(QDir(dir.path()).filePath(QString::fromLatin1(server::ServerIni::fileName)))
            .writeInteger("Security", "PasswordIterations", db::PasswordPolicy::kMinIterations);
        cfg.programFolder = dir.path();
        cfg.link.bindAddress = QStringLiteral("127.0.0.1");
        cfg.link.commandPort = 0;
        cfg.link.transactionPort = 0;
        cfg.link.dropPauseMs = 0;
        cfg.link.clientCommandPort = 34010;
        cfg.link.clientTransactionPort = 34489;
        cfg.feedPort = -1;
        cfg.datagramLocalPorts = std::vector<int>{0};
        cfg.datagramBindAddress = QStringLiteral("127.0.0.1");
        cfg.datagramRemotePort = sim.udpPort();
        core = std::make_unique<core::TServerCore>(cfg, boxes);
        QString error;
        if (!core->start(&error) || core->login(QStringLiteral("GvcsServer"), QStringLiteral("Tavrin"),
                                                QStringLiteral("Ridara")) != server::LoginOutcome::LoggedIn
            || !core->activate(core::BusPorts{}, &error)) {
            std::fprintf(stderr, "core: %s\n", qPrintable(error));
            return false;
        }
        client = makeClient(2, link::LinkTimings{});
        return client->startError().isEmpty()
            && client->logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok;
    }

    // Each client gets its own loopback address 127.0.0.<host> and workstation name. Its server
    // ports are read from the running core, not from cfg.
    std::unique_ptr<link::ClientLink> makeClient(int host, link::LinkTimings timings)
    {
        link::ClientLinkConfig c;
        c.timings = timings;
        c.serverAddress = QStringLiteral("127.0.0.1");
        c.localAddress = QStringLiteral("127.0.0.%1").arg(host);
        c.serverCommandPort = core->linkServer().commandPort();
        c.serverTransactionPort = core->linkServer().transactionPort();
        c.clientCommandPort = cfg.link.clientCommandPort;
        c.clientTransactionPort = cfg.link.clientTransactionPort;
        c.workstation = QStringLiteral("BENCH%1").arg(host);
        return std::make_unique<link::ClientLink>(c);
    }

    // Keeps the core's timers running and drains the online buffer, as the
    // client's main window does, until done.
    void serve(const std::atomic<bool>& done)
    {
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Takes transactions until one comes back with an empty date.
            while (!client->takeNextTransaction().date.isEmpty()) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Counts the "i0" requests that the simulated controller has received; commandThreadRate
    // compares this count with its value at the start.
    std::int64_t executed()
    {
        std::int64_t n = 0;
        sim.withController(Bus, Unit, [&](sim::SimController& c) { n = c.requests("i0"); });
        return n;
    }

    // Card lines of eight digits: the number padded to six digits, then "01"; e.g. first 100000
    // gives "10000001".
    static QStringList cards(int n, int first)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString::asprintf("%06d01", first + i);
        return out;
    }

    // One fast-install run; its wall time.
    double send(int n, int first, bool compatible, download::SendReport* report)
    {
        // A new channel and TSendData for each run, so no state carries over between runs.
        download::LinkSendChannel channel(*client);
        download::SendSettings s;
        s.compatiblePace = compatible;
        download::TSendData run(channel, SystemClock::instance(), s);
        std::atomic<bool> done{false};
        const auto t0 = SteadyClock::now();
        // The run goes on a worker thread because serve must keep the core's events moving on this
        // thread until done is set.
        std::thread worker([&] {
            *report = run.run({download::SendOp::FastInstallCard, Bus, Unit, cards(n, first), {}});
            done = true;
        });
        serve(done);
        worker.join();
        return secondsSince(t0);
    }

    // The command thread alone: n commands handed over as fast as the
    // server answers, timed until the controller has had the last one.
    double commandThreadRate(int n, int first)
    {
        const std::int64_t before = executed();
        std::atomic<bool> done{false};
        const auto t0 = SteadyClock::now();
        // The time ends when the controller has seen n more requests, not at the last hand-over:
        // the thread polls executed once a millisecond.
        std::thread worker([&] {
            for (const QString& card : cards(n, first))
                client->queueControllerCommandAwaited(Bus, Unit, QStringLiteral("i0"), card);
            while (executed() < before + n)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            done = true;
        });
        serve(done);
        worker.join();
        return n / secondsSince(t0);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Arguments are not checked; atoi gives 0 for text that is not a number.
    const int cards = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int compatibleCards = argc > 2 ? std::atoi(argv[2]) : 100;
    Bench b;
    if (!b.start()) {
        std::fprintf(stderr, "could not start the core and the client\n");
        return 1;
    }
    const double bound = b.commandThreadRate(500, 900000);
    std::printf("command thread alone:      %.1f commands/s (500 commands)\n", bound);

    download::SendReport r;
    // Each run starts at its own first card number.
    const double t = b.send(cards, 100000, false, &r);
    std::printf("default pace:    %6d cards  %8.1f s  %6.1f commands/s  acknowledged %d  failed %d  refusals %d\n",
                cards, t, r.handedOver / t, r.acknowledged, r.failedCount(), r.refusals);

    download::SendReport rc;
    const double tc = b.send(compatibleCards, 500000, true, &rc);
    // Linear extrapolation, e.g. 100 cards in 50 s with 10000 cards gives 5000 s.
    const double tcFull = tc * cards / compatibleCards;
    std::printf("compatible pace: %6d cards  %8.1f s  %6.1f commands/s  (%d cards: %.0f s extrapolated)\n",
                compatibleCards, tc, rc.handedOver / tc, cards, tcFull);
    // Bound over the default rate in commands per second, then extrapolated compatible time over
    // default time.
    std::printf("default vs bound: %.2fx slower; default vs compatible: %.1fx faster\n", bound / (r.handedOver / t),
                tcFull / t);
    const int plainCards = argc > 3 ? std::atoi(argv[3]) : 1000;
    if (plainCards > 0) {
        link::LinkTimings plain;
        // Watch delays set equal to the normal delays, so polls keep their usual pace while
        // outcomes are watched.
        plain.watchBusyDelayMs = plain.busyDelayMs;
        plain.watchIdleDelayMs = plain.idleDelayMs;
        // Replaces the first client; the new one on host 3 must log on before it can send.
        b.client = b.makeClient(3, plain);
        if (!b.client->logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok) {
            std::fprintf(stderr, "second client could not log on\n");
            return 1;
        }
        // First the ring's history, as a client does long before it downloads.
        std::atomic<bool> caughtUp{false};
        // Ends when the client's last transaction index has stayed the same for two seconds, while
        // this thread serves the core.
        std::thread watcher([&] {
            int last = -1;
            auto since = SteadyClock::now();
            while (secondsSince(since) < 2.0) {
                const int now = b.client->lastTransactionIndex();
                if (now != last) {
                    last = now;
                    since = SteadyClock::now();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            caughtUp = true;
        });
        b.serve(caughtUp);
        watcher.join();
        download::SendReport rp;
        const double tp = b.send(plainCards, 700000, false, &rp);
        std::printf("default pace, polls at 25 ms: %6d cards  %8.1f s  %6.1f commands/s  acknowledged %d  failed %d\n",
                    plainCards, tp, rp.handedOver / tp, rp.acknowledged, rp.failedCount());
    }
    // The client is released before the core shuts down.
    b.client.reset();
    b.core->shutdown();
    return 0;
}
