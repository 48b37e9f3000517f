/*
 * Runs the whole system as separate processes for a soak test: runSoak builds a 32-controller
 * site, installs it into a temporary folder, starts gvsim through SimProcess and then gvserver,
 * three gvcli watchers and a direct feed reader. It then drives traffic, drains every controller
 * and checks the daily DBF files, the client output and the feed against each other. The helpers
 * keep a fixed order: the site is installed before the simulator starts, the simulator's endpoints
 * are known before the server starts, and the clients log on before load begins. Server memory and
 * thread samples are taken throughout and checked at the end.
 */
#pragma once

// The whole system under load, as separate programs: gvsim with 32
// controllers (16 on a serial bus, 8 behind a TCP collector, 8 on datagrams)
// handing out events as fast as polling takes them, gvserver headless, three
// gvcli clients watching, and a plain TCP reader of the feed. At the end every
// event a controller handed out is in the daily files once, each client and
// the feed saw the stored stream in order without duplicates, the server's
// memory and thread count stayed flat and no thread ended.

#include "common/Dbf.h"
#include "common/IniFile.h"
#include "common/db/Passwords.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "server/app/sample/SampleSite.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

namespace gv::soak {

// In count mode timeoutSeconds bounds both the load loop and the drain after it, so a run can take
// up to twice that long; in timed mode `seconds` sets the load and timeoutSeconds only the drain.
struct SoakPlan {
    int eventsPerController = 0;  // > 0: stop after this many; 0: run for `seconds`
    int seconds = 0;
    int timeoutSeconds = 240;     // for collecting what is left at the end
};

// A free TCP and UDP port on 127.0.0.1 (checked now; the programs bind it soon after).
inline quint16 freePort()
{
    // Port 0 lets the system pick a free port; if listen fails, serverPort() is 0.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // The listener closes when `s` goes out of scope on return, which releases the port for the
    // program that is meant to bind it.
    return s.serverPort();
}

// Conditions here read files, databases and other processes: checked every
// SoakPollMs (gv::test::waitFor).
using gv::test::waitFor;
inline constexpr int SoakPollMs = 100;

// Only complete lines are taken; a partial line stays buffered in the process for the next call.
inline QStringList readLines(QProcess& p)
{
    QStringList out;
    while (p.canReadLine())
        out << QString::fromLocal8Bit(p.readLine()).trimmed();
    return out;
}

// "VmRSS" (KiB) and "Threads" of a process.
inline std::pair<long, int> memoryAndThreads(qint64 pid)
{
    // Linux-only: the values come from procfs, and both stay -1 if the file cannot be opened or a
    // field is missing.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    long rss = -1;
    int threads = -1;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& l : f.readAll().split('\n')) {
            // For a line such as "VmRSS:   1234 kB" the text after the 6-character tag, trimmed
            // and cut at the first space, gives 1234.
            if (l.startsWith("VmRSS:"))
                rss = l.mid(6).trimmed().split(' ').value(0).toLong();
            else if (l.startsWith("Threads:"))
                threads = l.mid(8).trimmed().toInt();
        }
    }
    return {rss, threads};
}

// One stored transaction as "date time code bus unit card".
struct Stored {
    QStringList keys;
    std::map<std::pair<int, int>, int> eventsPerUnit;  // C0 to C9, CA.. of controllers: code starts with 'C'
};

// Files are read in name order, each record becoming one space-joined key; only codes starting
// with 'C' are counted per (bus, unit), but every record goes into keys.
inline Stored readDailyFiles(const QString& logFolder)
{
    Stored s;
    // Only files matching Tr*.DBF count; a missing folder yields an empty result rather than an
    // error.
    const QStringList files = QDir(logFolder).entryList({QStringLiteral("Tr*.DBF")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        const dbf::Table t = dbf::Table::open(QDir(logFolder).filePath(f));
        for (std::uint32_t i = 0; i < t.recordCount(); ++i) {
            auto v = [&](const char* field) { return t.value(i, QString::fromLatin1(field)).trimmed(); };
            const QString code = v("TRANS_CODE");
            s.keys << QStringList{v("TDATE"), v("TTIME"), code, v("BUSNO"), v("UNITNO"), v("CARDNO")}.join(u' ');
            if (code.startsWith(u'C'))
                ++s.eventsPerUnit[{v("BUSNO").toInt(), v("UNITNO").toInt()}];
        }
    }
    return s;
}

// The daily files as far as they can be read now: the server may be writing
// them, and a record it is appending may make a read fail until it is done.
inline std::optional<Stored> tryReadDailyFiles(const QString& logFolder)
{
    // Any std::exception thrown by opening or reading a table becomes nullopt, so callers poll
    // again instead of failing.
    try {
        return readDailyFiles(logFolder);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file reads as empty, which polling callers treat as "not yet".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Installs the site and two more operators into the folder's embedded database.
inline void installSite(const QString& folder, const sample::SampleSite& site)
{
    // The embedded database of the folder is found through the registry entry named GvcsServer.
    db::Database db(db::DataSourceRegistry(folder).resolve(QStringLiteral("GvcsServer")));
    sample::installSampleSite(db, site);
    // One prepared statement serves both inserts; all five parameters are bound again before each
    // execute.
    db::Query q(db, QStringLiteral("INSERT INTO CSUSERCS (T_USERID, T_USERN, T_PASS, T_REMOTE, T_MENU) VALUES (?, ?, ?, ?, ?)"));
    for (const char* user : {"Soak2", "Soak3"}) {
        const QString values[] = {QString::fromLatin1(user), QStringLiteral("Soak"), QStringLiteral("pw"), QStringLiteral("Y"), QStringLiteral("00")};
        for (int i = 0; i < 5; ++i)
            q.bind(i, values[i]);
        q.execute();
    }
    // Quick password hashes: the clients log on as soon as the server is up.
    TIniFile(QDir(folder).filePath(QStringLiteral("GVCSSVR.INI")))
        .writeInteger("Security", "PasswordIterations", db::PasswordPolicy::kMinIterations);
}

// gvsim as a process, driven over its control socket.
class SimProcess {
public:
    // When the process fails to start or no "control" line appears within 20 s, the constructor
    // returns without connecting, and ready() then reports false.
    explicit SimProcess(const sample::SampleSite& site)
    {
        // The tcp, udp and control endpoints are requested with port 0, and the actual endpoints
        // are learned from what gvsim prints.
        QStringList args{"--no-stdin", "-e", "tcp-port 0", "-e", "udp-port 0"};
        for (const QString& line : sample::simulatorCommands(site))
            args << "-e" << line;
        args << "-e" << "control 0";
        m_process.start(QStringLiteral(GVSIM_PATH), args);
        if (!m_process.waitForStarted())
            return;
        QDeadlineTimer ready(20000);
        // Each output line is stored under its first word with its last word as value, until the
        // control line arrives.
        while (!endpoint.count("control") && !ready.hasExpired()) {
            m_process.waitForReadyRead(100);
            for (const QString& l : readLines(m_process))
                endpoint[l.section(u' ', 0, 0)] = l.section(u' ', -1);
        }
        if (!endpoint.count("control"))
            return;
        m_control.connectToHost(QStringLiteral("127.0.0.1"), quint16(endpoint["control"].toInt()));
        m_control.waitForConnected(5000);
    }
    // Asks gvsim to quit, waiting for one reply line, and falls back to kill if it has not ended
    // after 5 s.
    ~SimProcess()
    {
        command(QStringLiteral("quit"), 1);
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Both the control connection and a serial endpoint are needed, because startServer passes the
    // serial endpoint as bus 0.
    bool ready() const { return m_control.state() == QAbstractSocket::ConnectedState && endpoint.count("serial"); }

    // Sends one command line and gathers reply lines for up to 10 s; it can return fewer than
    // `lines` on timeout, or more when extra lines arrive in the same read.
    QStringList command(const QString& cmd, int lines)
    {
        m_control.write(cmd.toLatin1() + '\n');
        m_control.waitForBytesWritten(5000);
        QStringList out;
        QDeadlineTimer d(10000);
        while (out.size() < lines && !d.hasExpired()) {
            if (!m_control.canReadLine())
                m_control.waitForReadyRead(100);
            while (m_control.canReadLine())
                out << QString::fromLatin1(m_control.readLine()).trimmed();
        }
        return out;
    }

    // (generated, uncollected) per controller
    std::map<std::pair<int, int>, std::pair<long long, long long>> status(int controllers)
    {
        std::map<std::pair<int, int>, std::pair<long long, long long>> st;
        // Captures bus, unit, generated and uncollected from each status line; lines that do not
        // match are skipped, so the map may hold fewer than `controllers` entries.
        static const QRegularExpression re(QStringLiteral("^(\\d+) (\\d+) .* generated (\\d+) uncollected (\\d+)"));
        for (const QString& l : command(QStringLiteral("status"), controllers)) {
            const auto m = re.match(l);
            if (m.hasMatch())
                st[{m.captured(1).toInt(), m.captured(2).toInt()}] = {m.captured(3).toLongLong(), m.captured(4).toLongLong()};
        }
        return st;
    }

    // Filled only by the constructor from gvsim's start-up output.
    std::map<QString, QString> endpoint;  // "serial"/"tcp"/"udp"/"control" -> last word of its line

private:
    QProcess m_process;
    QTcpSocket m_control;
};

struct ServerPorts {
    // Each member takes its own freePort() call when a ServerPorts is constructed.
    quint16 command = freePort(), transaction = freePort(), feed = freePort();
    quint16 clientCommand = freePort(), clientTransaction = freePort();
};

// gvserver headless on the folder against the simulator; output to server.out/.err (appended).
inline void startServer(QProcess& server, const QString& folder, SimProcess& sim, const ServerPorts& ports)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server takes its password from the environment; DISPLAY is removed so the headless
    // server finds no display.
    env.insert(QStringLiteral("GV_SERVER_PASSWORD"), QStringLiteral("Ridara"));
    env.remove(QStringLiteral("DISPLAY"));
    server.setProcessEnvironment(env);
    server.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("server.out")), QIODevice::Append);
    server.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("server.err")), QIODevice::Append);
    // Bus 0 is the simulator's serial endpoint and bus 1 is disabled; the network controllers are
    // reached through the collector and UDP endpoints.
    server.start(QStringLiteral(GVSERVER_PATH),
                 {"--headless", "--folder", folder, "--user", "Tavrin", "--bus0", sim.endpoint["serial"], "--bus1", "none",
                  "--collector-port", sim.endpoint["tcp"], "--udp-remote-port", sim.endpoint["udp"], "--udp-local-ports=0",
                  "--udp-address", "127.0.0.1", "--client-address", "127.0.0.1", "--command-port",
                  QString::number(ports.command), "--transaction-port", QString::number(ports.transaction),
                  "--client-command-port", QString::number(ports.clientCommand), "--client-transaction-port",
                  QString::number(ports.clientTransaction), "--feed-port", QString::number(ports.feed)});
}

// Is `part` the stream `all` with some entries left out (order kept, nothing twice)?
inline bool isSubsequence(const QStringList& part, const QStringList& all, qsizetype* firstMismatch)
{
    // j only moves forward, so order is enforced and an entry of `all` can match at most once. For
    // part {a,c} and all {a,b,c} it returns true; for {c,a} the search for a runs off the end and
    // firstMismatch is 1; for {a,a} against {a} the second a fails.
    qsizetype j = 0;
    for (qsizetype i = 0; i < part.size(); ++i) {
        while (j < all.size() && all[j] != part[i])
            ++j;
        if (j == all.size()) {
            *firstMismatch = i;
            return false;
        }
        ++j;
    }
    return true;
}

inline void runSoak(const SoakPlan& plan, std::ostream& report)
{
    gv::test::TempDir dir;
    sample::SampleSite site = sample::demoSite();
    site.controllers.clear();
    const char* serialModels[] = {"0", "1", "2", "3", "5", "6", "7", "8"};
    // Bus 0 gets 16 serial units whose models cycle through the eight strings, so unit 4 and unit
    // 12 both get "5".
    for (int u = 0; u < 16; ++u)
        site.controllers.push_back({0, u, QString::fromLatin1(serialModels[u % 8]), sample::SampleLink::Serial,
                                    QStringLiteral("S%1").arg(u), 1});
    // On bus 1, units 0 to 7 go over TCP and units 8 to 15 over UDP, and odd units get model "B",
    // so unit 9 is a UDP "B" unit.
    for (int u = 0; u < 16; ++u)
        site.controllers.push_back({1, u, u % 2 ? QStringLiteral("B") : QStringLiteral("4"),
                                    u < 8 ? sample::SampleLink::Tcp : sample::SampleLink::Udp, QStringLiteral("N%1").arg(u), 1});
    installSite(dir.path(), site);
    SimProcess sim(site);
    ASSERT_TRUE(sim.ready()) << "gvsim did not start";
    auto simCommand = [&](const QString& cmd, int lines) { return sim.command(cmd, lines); };
    // 32 is the number of status lines expected, one per controller built above.
    auto simStatus = [&] { return sim.status(32); };
    const ServerPorts serverPorts;
    const quint16 commandPort = serverPorts.command, transactionPort = serverPorts.transaction, feedPort = serverPorts.feed;
    const quint16 clientCommandPort = serverPorts.clientCommand, clientTransactionPort = serverPorts.clientTransaction;
    QProcess server;
    startServer(server, dir.path(), sim, serverPorts);
    ASSERT_TRUE(server.waitForStarted());
    // The PID is kept for reading /proc samples of the server during the load.
    const qint64 serverPid = server.processId();

    // Three clients watching, each on its own loopback address.
    std::vector<std::unique_ptr<QProcess>> clients;
    const char* users[][2] = {{"Tavrin", "Ridara"}, {"Soak2", "pw"}, {"Soak3", "pw"}};
    QTcpSocket feed;
    QDeadlineTimer up(30000);
    // The server may not be listening yet, so connecting is retried about every 0.7 s for up to 30
    // s.
    while (feed.state() != QAbstractSocket::ConnectedState && !up.hasExpired()) {
        feed.connectToHost(QStringLiteral("127.0.0.1"), feedPort);
        if (!feed.waitForConnected(500))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(feed.state(), QAbstractSocket::ConnectedState) << "the server's feed never opened";
    // Every client gets the same four server ports, in this order.
    const QString ports = QStringLiteral("%1,%2,%3,%4").arg(commandPort).arg(transactionPort).arg(clientCommandPort).arg(clientTransactionPort);
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(QDir(dir.path()).filePath(QStringLiteral("client%1.out").arg(i)));
        p->setStandardErrorFile(QDir(dir.path()).filePath(QStringLiteral("client%1.err").arg(i)));
        p->start(QStringLiteral(GVCLI_PATH), {"-s", "127.0.0.1", "-l", QStringLiteral("127.0.0.%1").arg(i + 2), "--ports", ports,
                                              "-u", users[i][0], "-p", users[i][1], "--wait-server", "60", "watch"});
        ASSERT_TRUE(p->waitForStarted());
        clients.push_back(std::move(p));
    }
    // The load starts once every client has logged on: its own log-on ("SG"
    // from its address) has reached it.
    for (int i = 0; i < 3; ++i) {
        const QString out = QDir(dir.path()).filePath(QStringLiteral("client%1.out").arg(i));
        const QByteArray address = QStringLiteral("127.0.0.%1").arg(i + 2).toLatin1();
        // The check also returns true when the client has exited, which ends the wait early; the
        // assertion below separates the two cases.
        const bool loggedOn = waitFor(
            [&] {
                for (const QByteArray& l : readFile(out).split('\n'))
                    if (l.contains(" SG ") && l.trimmed().endsWith(" " + address))
                        return true;
                return clients[std::size_t(i)]->state() != QProcess::Running;
            },
            60000, SoakPollMs);
        // For "client0.out", chopping three characters and appending "err" names "client0.err".
        ASSERT_TRUE(loggedOn && clients[std::size_t(i)]->state() == QProcess::Running)
            << "client " << i << " did not log on: " << readFile(out.chopped(3) + QStringLiteral("err")).toStdString();
    }

    // Load
    QElapsedTimer elapsed;
    elapsed.start();
    // With a count the simulator is given a maximum per controller; without one the traffic is
    // unbounded until it is turned off below.
    const QString traffic = plan.eventsPerController > 0 ? QStringLiteral("traffic * * max %1").arg(plan.eventsPerController)
                                                         : QStringLiteral("traffic * * max");
    ASSERT_EQ(simCommand(traffic, 1).value(0), u"traffic on 32 units");
    QStringList feedLines;
    QByteArray feedBuffer;
    std::vector<std::pair<long, int>> samples;
    // Each call requests with "P\r\n", waits up to 200 ms, and cuts the buffer into 69-byte
    // records; a leading "XX" is dropped, and a partial record stays buffered for the next call.
    auto readFeed = [&] {
        feed.write("P\r\n");
        feed.waitForBytesWritten(1000);
        if (feed.waitForReadyRead(200))
            feedBuffer += feed.readAll();
        while (true) {
            if (feedBuffer.startsWith("XX")) {
                feedBuffer.remove(0, 2);
            } else if (feedBuffer.size() >= 69) {
                feedLines << QString::fromLatin1(feedBuffer.left(69));
                feedBuffer.remove(0, 69);
            } else {
                break;
            }
        }
    };
    // All 32 controllers must report nothing uncollected; in count mode each must also have
    // generated exactly the planned number.
    auto allCollected = [&](const std::map<std::pair<int, int>, std::pair<long long, long long>>& st) {
        if (st.size() != 32)
            return false;
        for (const auto& [k, v] : st)
            if (v.second != 0 || (plan.eventsPerController > 0 && v.first != plan.eventsPerController))
                return false;
        return true;
    };
    QElapsedTimer sampleTimer;
    sampleTimer.start();
    samples.push_back(memoryAndThreads(serverPid));
    // In count mode the loop normally ends early through allCollected, and timeoutSeconds is only
    // its upper bound.
    const qint64 loadMs = plan.eventsPerController > 0 ? qint64(plan.timeoutSeconds) * 1000 : qint64(plan.seconds) * 1000;
    while (elapsed.elapsed() < loadMs) {
        readFeed();
        // Every 5 s the loop samples memory and threads, checks that the server still runs, and in
        // count mode polls the simulator.
        if (sampleTimer.elapsed() > 5000) {
            sampleTimer.restart();
            samples.push_back(memoryAndThreads(serverPid));
            ASSERT_EQ(server.state(), QProcess::Running) << "gvserver ended during the load";
            if (plan.eventsPerController > 0 && allCollected(simStatus()))
                break;
        }
    }
    // In timed mode traffic is switched off here; in count mode the simulator stops on its own at
    // the maximum.
    if (plan.eventsPerController == 0)
        simCommand(QStringLiteral("traffic * * 0"), 1);
    const qint64 loadEnd = elapsed.elapsed();
    QDeadlineTimer drain(qint64(plan.timeoutSeconds) * 1000);
    auto st = simStatus();
    // The feed is read during the drain too, so the feed reader keeps up while the controllers are
    // emptied.
    while (!allCollected(st) && !drain.hasExpired()) {
        readFeed();
        st = simStatus();
    }
    ASSERT_TRUE(allCollected(st)) << "every controller's events collected";
    // collectMs covers load plus drain and is the divisor for the rate in the report.
    const qint64 collectMs = elapsed.elapsed();
    samples.push_back(memoryAndThreads(serverPid));
    // Wait until the daily files hold every event, and each client and the
    // feed have caught up with them, reading the feed meanwhile.
    static const QRegularExpression clientLine(
        QStringLiteral("^(\\S+) (\\S+) (\\S+) .*bus (\\S*) unit (\\S*) reader \\S* card (\\S*)"));
    // Counts the lines of a client's output whose code starts with 'C', read from its output file
    // each time.
    auto clientControllerLines = [&](int i) {
        qsizetype n = 0;
        for (const QByteArray& l : readFile(QDir(dir.path()).filePath(QStringLiteral("client%1.out").arg(i))).split('\n')) {
            const auto m = clientLine.match(QString::fromLatin1(l));
            n += m.hasMatch() && m.captured(3).startsWith(u'C');
        }
        return n;
    };
    // Ready when every unit has at least its generated count stored, each client shows at least as
    // many controller lines as are stored, and the feed has at least as many records as all stored
    // rows, controller or not.
    auto caughtUp = [&] {
        readFeed();
        const std::optional<Stored> now = tryReadDailyFiles(QDir(dir.path()).filePath(QStringLiteral("Log")));
        if (!now)
            return false;
        long long controllerRows = 0;
        for (const auto& [k, v] : st) {
            const auto it = now->eventsPerUnit.find(k);
            if (it == now->eventsPerUnit.end() || it->second < v.first)
                return false;
            controllerRows += it->second;
        }
        for (int i = 0; i < 3; ++i)
            if (clientControllerLines(i) < controllerRows)
                return false;
        return feedLines.size() >= now->keys.size();
    };
    // A timeout here is only reported; the exact checks after shutdown decide pass or fail.
    if (!waitFor(caughtUp, 60000, SoakPollMs))
        report << "soak: the daily files, the clients or the feed did not catch up within 60 s\n";

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(60000));
    // A graceful shutdown after terminate must give a normal exit with code 0.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    for (auto& c : clients) {
        // Each client is given 15 s to end, then terminated if it still runs.
        if (!c->waitForFinished(15000)) {
            c->terminate();
            c->waitForFinished(5000);
        }
    }

    // Every event once
    const Stored stored = readDailyFiles(QDir(dir.path()).filePath(QStringLiteral("Log")));
    long long generated = 0;
    for (const auto& [k, v] : st) {
        generated += v.first;
        const auto it = stored.eventsPerUnit.find(k);
        // Stored must equal generated per unit, both ways: fewer means a lost event and more means
        // an event stored twice.
        EXPECT_EQ(it == stored.eventsPerUnit.end() ? 0 : it->second, v.first) << "bus " << k.first << " unit " << k.second;
    }
    // Keys whose third field, the code, starts with C; the client streams are checked against this
    // list.
    const QStringList controllerKeys = stored.keys.filter(QRegularExpression(QStringLiteral("^\\S+ \\S+ C")));
    EXPECT_EQ(stored.keys.filter(QRegularExpression(QStringLiteral("^\\S+ \\S+ SK "))).size(), 0) << "no unit went down";

    // Clients: the stored stream in order, nothing twice.
    std::vector<qsizetype> clientCounts;
    for (int i = 0; i < 3; ++i) {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("client%1.out").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList seen;
        for (const QByteArray& l : f.readAll().split('\n')) {
            const auto m = clientLine.match(QString::fromLatin1(l));
            if (m.hasMatch() && m.captured(3).startsWith(u'C'))
                seen << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6)}.join(u' ');
        }
        // When the check passes, bad stays -1 and seen.value(-1) prints as empty.
        qsizetype bad = -1;
        EXPECT_TRUE(isSubsequence(seen, controllerKeys, &bad)) << "client " << i << " line " << bad << ": " << seen.value(bad).toStdString();
        clientCounts.push_back(seen.size());
        EXPECT_GT(seen.size(), 0) << "client " << i << " saw transactions";
    }
    // Feed: the stored stream in order, nothing twice.
    QStringList feedKeys, storedFeedKeys;
    // The first 22 characters of a feed record are compared with the stored key rebuilt in the
    // same layout.
    for (const QString& l : feedLines)
        feedKeys << l.left(22);
    for (const QString& k : stored.keys) {
        const QStringList p = k.split(u' ');
        // The layout is the code, the date without '/', the time without ':' and the card padded
        // to six characters; p.value(5) gives an empty card when a key has fewer fields.
        storedFeedKeys << p[2] + QString(p[0]).remove(u'/') + QString(p[1]).remove(u':') + p.value(5).leftJustified(6, u' ');
    }
    qsizetype badFeed = -1;
    EXPECT_TRUE(isSubsequence(feedKeys, storedFeedKeys, &badFeed)) << "feed line " << badFeed;

    // Memory and threads: after the first quarter (start-up, sanitizer
    // quarantine) the resident size and thread count stay flat.
    ASSERT_GE(samples.size(), 3u);
    // For example, with 8 samples the warm-up value is samples[2]; with a warm RSS of 40000 KiB,
    // the last sample may reach 40000 + 10000 + 8192 = 58192 KiB.
    const auto warm = samples[samples.size() / 4];
    long peak = 0;
    int minThreads = 1 << 30, maxThreads = 0;
    for (const auto& s : samples) {
        peak = std::max(peak, s.first);
        minThreads = std::min(minThreads, s.second);
        maxThreads = std::max(maxThreads, s.second);
    }
    const auto last = samples.back();
    EXPECT_LE(last.first, warm.first + warm.first / 4 + 8192) << "resident memory grew";
    // The thread count must be identical across all samples, the initial one included.
    EXPECT_EQ(minThreads, maxThreads) << "a thread ended or piled up";
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("ERROR.LOG")))) << "a thread logged an error";

    // The rate guards against a zero collectMs; for example, 64000 events in 32000 ms reports 2000
    // events/s.
    report << "soak: 32 controllers, " << generated << " events in " << loadEnd / 1000.0 << " s of load ("
           << (collectMs ? generated * 1000 / collectMs : 0) << " events/s until all collected), "
           << stored.keys.size() << " rows in the daily files\n"
           << "clients saw " << clientCounts[0] << ", " << clientCounts[1] << ", " << clientCounts[2]
           << " controller transactions of " << controllerKeys.size() << "; feed read " << feedLines.size() << " lines\n"
           << "gvserver RSS KiB: start " << samples.front().first << ", after warm-up " << warm.first << ", peak " << peak
           << ", end " << last.first << "; threads " << minThreads << ".." << maxThreads << ", samples " << samples.size()
           << std::endl;
}

}  // namespace gv::soak
