// gvserver under load from controllers on all three link kinds, killed with
// SIGKILL at random moments and started again, a hundred times; then one run
// that collects what is left and stops normally. Every event a controller
// handed out is in the daily files exactly once, in the order the controller
// made it.
#include "Soak.h"

#include <iostream>
#include <numeric>
#include <random>

using namespace gv;
using namespace gv::soak;

namespace {

// Each unit's event cards in the order of the daily files. The simulator
// numbers a unit's cards 000000, 000001, ... in the order it makes them.
std::map<std::pair<int, int>, std::vector<long long>> storedCards(const QString& log)
{
    std::map<std::pair<int, int>, std::vector<long long>> out;
    for (const QString& k : readDailyFiles(log).keys) {
        const QStringList p = k.split(u' ');
        if (p.value(2).startsWith(u'C'))
            out[{p[3].toInt(), p[4].toInt()}].push_back(p.value(5).toLongLong());
    }
    return out;
}

int envOr(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

}  // namespace

TEST(ManyKills, ServerKilledAHundredTimesStoresEveryEventExactlyOnceInOrder)
{
    const int kills = envOr("GV_KILLS", 100);
    const unsigned seed = unsigned(envOr("GV_KILL_SEED", int(std::random_device{}() % 100000) + 1));
    std::cout << "kills: " << kills << ", seed " << seed << " (GV_KILL_SEED repeats the run)" << std::endl;
    std::mt19937 random(seed);

    gv::test::TempDir dir;
    sample::SampleSite site = sample::demoSite();
    site.controllers.clear();
    for (int u = 0; u < 4; ++u)
        site.controllers.push_back({0, u, QStringLiteral("%1").arg(u % 3), sample::SampleLink::Serial,
                                    QStringLiteral("S%1").arg(u), 1});
    for (int u = 0; u < 4; ++u)
        site.controllers.push_back({1, u, u % 2 ? QStringLiteral("B") : QStringLiteral("4"),
                                    u < 2 ? sample::SampleLink::Tcp : sample::SampleLink::Udp,
                                    QStringLiteral("N%1").arg(u), 1});
    const int units = int(site.controllers.size());
    installSite(dir.path(), site);
    SimProcess sim(site);
    ASSERT_TRUE(sim.ready());
    const ServerPorts ports;
    const QString log = QDir(dir.path()).filePath(QStringLiteral("Log"));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("server.out"));
    const auto logins = [&] { return int(readFile(out).count(" SG ")); };

    // Every unit makes events all along, also while no server runs.
    ASSERT_EQ(sim.command(QStringLiteral("traffic * * 2"), 1).value(0),
              QStringLiteral("traffic on %1 units").arg(units));
    std::uniform_int_distribution<int> moment(0, 2500);
    int killedPolling = 0;
    qint64 loginMs = 0;
    QElapsedTimer loop;
    loop.start();
    for (int k = 0; k < kills; ++k) {
        QProcess server;
        startServer(server, dir.path(), sim, ports);
        ASSERT_TRUE(server.waitForStarted());
        // Half of the kills come once the server is polling (logged in),
        // the others at any moment from its start.
        if (k % 2 == 0) {
            const int before = logins();
            QElapsedTimer up;
            up.start();
            ASSERT_TRUE(waitFor([&] { return logins() > before || server.state() != QProcess::Running; }, 60000,
                                SoakPollMs));
            loginMs += up.elapsed();
            ++killedPolling;
        }
        // The kill's moment: the wait ends early only if the server ends by itself.
        const bool ended = waitFor([&] { return server.state() != QProcess::Running; }, moment(random), 10);
        ASSERT_FALSE(ended) << "run " << k << " ended by itself, exit " << server.exitCode() << ":\n"
                            << readFile(QDir(dir.path()).filePath(QStringLiteral("server.err"))).right(2000).toStdString();
        server.kill();
        ASSERT_TRUE(server.waitForFinished(10000));
    }

    const qint64 loopMs = loop.elapsed();
    loop.restart();
    // The last run collects what is left and stops normally.
    sim.command(QStringLiteral("traffic * * 0"), 1);
    QProcess last;
    startServer(last, dir.path(), sim, ports);
    ASSERT_TRUE(last.waitForStarted());
    std::map<std::pair<int, int>, std::pair<long long, long long>> st;
    ASSERT_TRUE(waitFor(
        [&] {
            st = sim.status(units);
            if (int(st.size()) != units)
                return false;
            for (const auto& [unit, v] : st)
                if (v.second != 0)
                    return false;
            return true;
        },
        120000, 200))
        << "the last run collected every event";
    // What it collected reaches the daily files within a store tick or two.
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = tryReadDailyFiles(log);
            if (!s)
                return false;
            long long stored = 0, generated = 0;
            for (const auto& [unit, count] : s->eventsPerUnit)
                stored += count;
            for (const auto& [unit, v] : st)
                generated += v.first;
            return stored >= generated;
        },
        30000, SoakPollMs));
    const qint64 lastMs = loop.elapsed();
    last.terminate();
    ASSERT_TRUE(last.waitForFinished(30000));
    EXPECT_EQ(last.exitCode(), 0);
    EXPECT_FALSE(readFile(QDir(dir.path()).filePath(QStringLiteral("server.err"))).contains("AddressSanitizer"));

    const auto stored = storedCards(log);
    long long generated = 0, storedEvents = 0;
    for (const auto& [unit, v] : st) {
        SCOPED_TRACE(QStringLiteral("unit %1 %2").arg(unit.first).arg(unit.second).toStdString());
        std::vector<long long> expected(static_cast<std::size_t>(v.first));
        std::iota(expected.begin(), expected.end(), 0LL);
        const auto it = stored.find(unit);
        const std::vector<long long> got = it == stored.end() ? std::vector<long long>{} : it->second;
        EXPECT_EQ(got, expected) << "every event once, in the order it was made";
        generated += v.first;
        storedEvents += qsizetype(got.size());
    }
    EXPECT_GT(generated, 1LL * units * kills) << "the load was real";
    std::cout << "many kills: " << kills << " kills (" << killedPolling << " while polling), " << units
              << " controllers (serial, TCP, UDP), " << generated << " events made, " << storedEvents
              << " stored, " << logins() << " log-ins; kills took " << loopMs / 1000.0 << " s, start to log-in "
              << (killedPolling ? loginMs / killedPolling : 0) << " ms on average, the last run collected the rest in " << lastMs / 1000.0 << " s" << std::endl;
}
