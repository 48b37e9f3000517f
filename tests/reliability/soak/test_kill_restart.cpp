// gvserver killed (SIGKILL) under load and started again on the same folder:
// it starts despite the lock file of the killed one, goes on collecting, and
// loses nothing and stores nothing twice: records not yet in the daily file
// when it was killed wait in the journal and are written at the restart, and
// each unit is asked first for the number the journal kept, which confirms
// the events collected but not yet confirmed instead of collecting them again.
#include "Soak.h"
#include "common/ServerLock.h"

#include <iostream>
#include <set>

using namespace gv;
using namespace gv::soak;

namespace {

std::map<std::pair<int, int>, std::pair<int, int>> uniqueAndDuplicates(const QStringList& keys)
{
    std::map<std::pair<int, int>, std::set<QString>> seen;
    std::map<std::pair<int, int>, std::pair<int, int>> out;
    for (const QString& k : keys) {
        const QStringList p = k.split(u' ');
        if (!p.value(2).startsWith(u'C'))
            continue;
        const std::pair<int, int> unit{p[3].toInt(), p[4].toInt()};
        auto& [unique, dup] = out[unit];
        if (seen[unit].insert(k).second)
            ++unique;
        else
            ++dup;
    }
    return out;
}

bool fileContains(const QString& path, const char* text)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

qsizetype controllerRows(const QString& log)
{
    const std::optional<Stored> s = tryReadDailyFiles(log);
    qsizetype n = 0;
    if (s)
        for (const auto& [unit, count] : s->eventsPerUnit)
            n += count;
    return n;
}

// Each unit's newest event, by its card number: the simulator numbers a
// unit's cards 000000, 000001, ... in the order it makes the events.
bool newestEventsStored(const QString& log, const std::map<std::pair<int, int>, std::pair<long long, long long>>& st)
{
    const std::optional<Stored> s = tryReadDailyFiles(log);
    if (!s)
        return false;
    std::set<QString> stored;
    for (const QString& k : s->keys) {
        const QStringList p = k.split(u' ');
        if (p.value(2).startsWith(u'C'))
            stored.insert(QStringLiteral("%1 %2 %3").arg(p[3].toInt()).arg(p[4].toInt()).arg(p.value(5)));
    }
    for (const auto& [unit, v] : st) {
        const QString newest = QStringLiteral("%1").arg((v.first - 1) % 1000000, 6, 10, QLatin1Char('0'));
        if (v.first > 0 && !stored.count(QStringLiteral("%1 %2 %3").arg(unit.first).arg(unit.second).arg(newest)))
            return false;
    }
    return true;
}

TEST(KillRestart, ServerKilledUnderLoadComesBackAndLosesNothing)
{
    gv::test::TempDir dir;
    sample::SampleSite site = sample::demoSite();
    installSite(dir.path(), site);
    SimProcess sim(site);
    ASSERT_TRUE(sim.ready());
    const int units = int(site.controllers.size());
    const ServerPorts ports;
    QProcess first;
    startServer(first, dir.path(), sim, ports);
    ASSERT_TRUE(first.waitForStarted());
    // Card numbers count up per unit, so every event is distinct.
    ASSERT_EQ(sim.command(QStringLiteral("traffic * * 5"), 1).value(0), QStringLiteral("traffic on %1 units").arg(units));
    const QString log = QDir(dir.path()).filePath(QStringLiteral("Log"));
    QDeadlineTimer busy(60000);
    qsizetype before = 0;
    while (!busy.hasExpired()) {
        try {
            before = readDailyFiles(log).keys.size();
        } catch (const std::exception&) {
        }
        if (before > 60)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GT(before, 60) << "the first server stored transactions";
    // One server per folder: a second one is turned away and the first runs on.
    EXPECT_TRUE(gv::serverRunning(dir.path()));
    QProcess twin;
    startServer(twin, dir.path(), sim, ServerPorts{});
    ASSERT_TRUE(twin.waitForFinished(30000));
    EXPECT_EQ(twin.exitCode(), 1);
    EXPECT_TRUE(readFile(QDir(dir.path()).filePath(QStringLiteral("server.err"))).contains("another gvserver runs on"));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_FALSE(gv::serverRunning(dir.path())) << "a killed server leaves its folder free";
    // Events pile up in the controllers while no server polls them.
    const auto atKill = sim.status(units);
    ASSERT_EQ(int(atKill.size()), units);
    ASSERT_TRUE(waitFor(
        [&] {
            const auto now = sim.status(units);
            for (const auto& [unit, v] : atKill)
                if (now.count(unit) == 0 || now.at(unit).first < v.first + 5)
                    return false;
            return true;
        },
        30000, SoakPollMs))
        << "every controller made events while the server was down";
    const qsizetype storedAtRestart = controllerRows(log);

    QProcess second;
    startServer(second, dir.path(), sim, ports);
    ASSERT_TRUE(second.waitForStarted());
    const QString out = QDir(dir.path()).filePath(QStringLiteral("server.out"));
    QDeadlineTimer login(30000);
    int logins = 0;
    while (!login.hasExpired()) {
        QFile f(out);
        logins = f.open(QIODevice::ReadOnly) ? int(f.readAll().count(" SG ")) : 0;
        if (logins >= 2 || second.state() != QProcess::Running)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(logins, 2) << "the second server logged in; stderr: " << QFile(QDir(dir.path()).filePath("server.err")).size();

    // Load on the second server: it stores 25 more events a unit (5 s of traffic).
    ASSERT_TRUE(waitFor([&] { return controllerRows(log) >= storedAtRestart + 25 * units; }, 120000, SoakPollMs))
        << "the second server stored the events of the load";
    sim.command(QStringLiteral("traffic * * 0"), 1);
    QDeadlineTimer drain(120000);
    auto st = sim.status(units);
    auto collected = [&] {
        if (int(st.size()) != units)
            return false;
        for (const auto& [k, v] : st)
            if (v.second != 0)
                return false;
        return true;
    };
    while (!collected() && !drain.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        st = sim.status(units);
    }
    ASSERT_TRUE(collected()) << "the second server collected everything";
    // The store timer writes what the second server collected: every unit's
    // newest event reaches the daily files.
    ASSERT_TRUE(waitFor([&] { return newestEventsStored(log, st); }, 30000, SoakPollMs))
        << "the second server stored every unit's newest event";
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(fileContains(QDir(dir.path()).filePath(QStringLiteral("server.err")), "AddressSanitizer"));

    const auto counts = uniqueAndDuplicates(readDailyFiles(log).keys);
    long long generated = 0, stored = 0, lost = 0, duplicates = 0;
    for (const auto& [unit, v] : st) {
        generated += v.first;
        const auto it = counts.find(unit);
        const int unique = it == counts.end() ? 0 : it->second.first;
        stored += unique;
        duplicates += it == counts.end() ? 0 : it->second.second;
        lost += v.first - unique;
        EXPECT_LE(unique, v.first) << "no event made up";
    }
    EXPECT_EQ(lost, 0) << "records queued before the kill are kept in the journal";
    EXPECT_EQ(duplicates, 0) << "events collected before the kill are not collected again";
    std::cout << "kill/restart: " << units << " controllers, " << generated << " events, " << stored
              << " stored, " << lost << " lost at the kill, " << duplicates << " collected twice" << std::endl;
}

}  // namespace
