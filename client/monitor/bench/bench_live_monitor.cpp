// Three clients' main windows fed by a server core whose simulator answers
// every poll of 16 units with nine events (the link always has more to
// give). Prints, per client, the records its window received a second against
// the link's pace (one per 25 ms), the records its link fetched a second
// (the window keeps up when both agree), and the main-thread CPU its monitor
// work took (drain, lists, status tables, beeper and clock ticks), as a share
// of one core. Exit status 0 when every client reaches 0.95 of the pace and
// stays under 10 %.
//   bench_live_monitor [seconds]      (default 20; QT_QPA_PLATFORM=offscreen)
#include "client/GardovaDB.h"
#include "client/MainMenu.h"
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/DoorCommands.h"
#include "client/monitor/MonitorAdapters.h"
#include "client/monitor/OnlinePhoto.h"
#include "client/ui/ClientMainWindow.h"
#include "client/ui/LiveMonitor.h"
#include "server/core/tests/CoreFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <cstdio>

namespace gv::client {
namespace {

// Reads the calling thread's own CPU clock in nanoseconds, so a difference between two reads
// counts only work done on the main thread and not time spent waiting in the event loop. For
// example, tv_sec 2 and tv_nsec 5 give 2000000005.
std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Passes every call through to the link's monitor adapter. It also counts each record that carries
// a date; an undated record is what a poll returns when nothing waits, so it is not counted.
class CountingLink final : public IMonitorLink {
public:
    // m_link and m_peer both sit on the same client link: m_peer serves the monitor, and m_link
    // answers the buffer and empty-poll queries used to tell the link's pace from the window's.
    explicit CountingLink(link::ClientLink& link) : m_link(link), m_peer(link) {}
    std::size_t buffered() const { return m_link.bufferedTexts(); }
    std::int64_t emptyPolls() const { return m_link.emptyPolls(); }
    model::TOnlineTrans takeNextTransaction() override
    {
        model::TOnlineTrans t = m_peer.takeNextTransaction();
        if (!t.date.isEmpty())
            ++received;
        return t;
    }
    void sendCommand(const QString& code) override { m_peer.sendCommand(code); }
    void setRunning(bool running) override { m_peer.setRunning(running); }
    bool isDroppedByServer() const override { return m_peer.isDroppedByServer(); }
    link::ControllerStatusTable& controllers() override { return m_peer.controllers(); }
    link::DoorNameTable& doors() override { return m_peer.doors(); }
    // Reset to zero after the warm-up, so it counts only records taken during the timed run.
    std::int64_t received = 0;

private:
    link::ClientLink& m_link;
    ClientLinkMonitor m_peer;
};

// Every job run through this stub reports failure, so door commands reach nothing during the
// bench.
struct NoSend final : download::ISendData {
    bool run(const download::SendJob&) override { return false; }
};

// One client: its link, data module, monitor and window.
struct Client {
    // Each member is built from members declared before it (counting before monitor, tables before
    // doors and photo, catalogue before window, all before live). C++ initialises members in
    // declaration order, so reordering the declarations would hand out references to unbuilt
    // members.
    Client(link::ClientLink& link, const QString& folder, IMessageBoxes& boxes)
        : counting(link), module(folder, boxes), tables(module), monitor(counting, tables, tones),
          doors(send, tables), photo(tables, folder), window(catalogue, boxes),
          context(boxes, QStringLiteral("Gardova Client")),
          live(window, monitor, tables, doors, photo, catalogue, context, folder)
    {
    }
    CountingLink counting;
    TGardovaDB module;
    DataModuleMonitorTables tables;
    SilentToneOutput tones;
    TClientMonitor monitor;
    NoSend send;
    TDoorCommands doors;
    TOnlinePhoto photo;
    TWindowCatalogue catalogue;
    ClientMainWindow window;
    ui::WindowContext context;
    LiveMonitor live;
    // Main-thread CPU nanoseconds spent in this client's drain and second ticks during the timed
    // run only.
    std::int64_t cpuNs = 0;
    // Together with bufferedAtEnd, this gives the growth of the link's buffer, which is added to
    // the records received to get what the link fetched.
    std::int64_t bufferedAtStart = 0;
    std::int64_t bufferedAtEnd = 0;
    // Baseline for emptyPolls, which holds the difference over the timed run.
    std::int64_t emptyAtStart = 0;
    std::int64_t emptyPolls = 0;
};

// The core fixture's server, simulator and links, outside a test.
class Rig final : public core::test::CoreFixture {
public:
    // Replaces the fixture's controllers with 16 TCP units on bus 1, numbered 0 to 15; these are
    // the units the simulator answers in the timed run.
    Rig()
    {
        site.controllers.clear();
        for (int unit = 0; unit < 16; ++unit)
            site.controllers.push_back(
                {1, unit, QStringLiteral("5"), sample::SampleLink::Tcp, QStringLiteral("Unit %1").arg(unit), 4});
    }
    // Required by the test base class; the rig runs no test body of its own.
    void TestBody() override {}
    // Starts the fixture and adds to the server database the user row that the third client logs
    // on with. It then runs the core with the online interval at 500 ms and the store interval at
    // 1000 ms.
    void up()
    {
        SetUp();
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        db::Query q(db, QStringLiteral("INSERT INTO CSUSERCS (T_USERID, T_USERN, T_PASS, T_REMOTE, T_MENU) VALUES (?, ?, ?, ?, ?)"));
        const char* values[] = {"Ben", "Ben Operator", "pw", "Y", "00"};
        // Binds the five values in column order: user id, name, password, T_REMOTE, T_MENU.
        for (int i = 0; i < 5; ++i)
            q.bind(i, QString::fromLatin1(values[i]));
        q.execute();
        core::ServerCoreConfig c = config();
        c.onlineIntervalMs = 500;
        c.storeIntervalMs = 1000;
        run(c);
    }
    void down() { TearDown(); }
    link::ClientLink& link(int host) { return client(host); }
    QString folder() const { return dir.path(); }
    sim::Simulator& simulator() { return sim; }
};

// Returns 2 when any client's log-on or database connection fails, 1 when any client misses the
// pace or the CPU bound, and 0 otherwise.
int runBench(int seconds)
{
    Rig rig;
    rig.up();
    const std::pair<const char*, const char*> users[] = {{"Tavrin", "Ridara"}, {"Anna", "pw"}, {"Ben", "pw"}};
    gv::test::RecordingMessageBoxes boxes;
    std::vector<std::unique_ptr<Client>> clients;
    // The clients use links 2, 3 and 4 of the rig, and each is paired with the user at the same
    // index.
    for (int k = 0; k < 3; ++k) {
        link::ClientLink& l = rig.link(2 + k);
        if (!l.logOn(QLatin1String(users[k].first), QLatin1String(users[k].second)).ok) {
            std::fprintf(stderr, "log-on of client %d failed\n", k + 1);
            return 2;
        }
        auto c = std::make_unique<Client>(l, rig.folder(), boxes);
        // Each client connects with the first entry of its connection list.
        if (!c->module.chooseEngineAndConnect(c->module.connectionList().entries().front()))
            return 2;
        c->module.openAllTables();
        c->window.show();
        c->live.start();
        c->live.stop();  // the bench drives the timers' work itself, to time it
        clients.push_back(std::move(c));
    }

    // Switches the simulator's traffic on for the run; "traffic 1 * 0" after the run switches it
    // back off.
    rig.simulator().execute(QStringLiteral("traffic 1 * max"));
    // Let the ring fill before counting.
    QElapsedTimer warm;
    warm.start();
    // Spends 3 s processing events, waking at least every 50 ms, so the server core's timers run
    // and the links' buffers fill before anything is counted.
    while (warm.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One drain per client runs first; the counters and baselines are then taken after it, so the
    // timed run starts from the state the window has already caught up to.
    for (auto& c : clients) {
        c->live.drainTick();
        c->counting.received = 0;
        c->bufferedAtStart = std::int64_t(c->counting.buffered());
        c->emptyAtStart = c->counting.emptyPolls();
    }

    QElapsedTimer wall;
    wall.start();
    // Covers the whole main thread (window painting and the core's timers included) and feeds only
    // the final summary line.
    const std::int64_t mainBefore = threadCpuNs();
    // The windows' timers, each client's share of them timed on the thread's CPU clock.
    QTimer drain, second;
    // Each client's tick is timed on its own, so its share goes to its own cpuNs. The lambdas
    // capture clients by reference, and clients lives until after the loop ends.
    QObject::connect(&drain, &QTimer::timeout, [&] {
        for (auto& c : clients) {
            const std::int64_t before = threadCpuNs();
            c->live.drainTick();
            c->cpuNs += threadCpuNs() - before;
        }
    });
    QObject::connect(&second, &QTimer::timeout, [&] {
        for (auto& c : clients) {
            const std::int64_t before = threadCpuNs();
            c->live.secondTick();
            c->cpuNs += threadCpuNs() - before;
        }
    });
    drain.start(LiveMonitor::DrainMs);
    second.start(LiveMonitor::SecondMs);
    QEventLoop loop;
    // The timers fire only while this loop runs; the single shot ends it after the requested
    // seconds.
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    drain.stop();
    second.stop();
    const double elapsed = double(wall.elapsed()) / 1000.0;
    // Converts CPU time to a share of one core; for example, 1.2 s of CPU over 20 s elapsed gives
    // 6 %.
    const double mainCpu = double(threadCpuNs() - mainBefore) / 1e9 / elapsed * 100.0;
    for (auto& c : clients) {
        c->bufferedAtEnd = std::int64_t(c->counting.buffered());
        c->emptyPolls = c->counting.emptyPolls() - c->emptyAtStart;
    }
    // Stops the traffic before reporting, so the core is quiet when the rig is torn down.
    rig.simulator().execute(QStringLiteral("traffic 1 * 0"));

    bool ok = true;
    // 40 records/s, which is one record per 25 ms.
    const double pace = 1000.0 / 25.0;
    std::printf("%d s at the ceiling, three clients; pace of the link: %.1f records/s\n", seconds, pace);
    std::printf("client  records  records/s  of pace  link fetched/s  main-thread CPU  empty polls\n");
    for (std::size_t k = 0; k < clients.size(); ++k) {
        const Client& c = *clients[k];
        const double rate = double(c.counting.received) / elapsed;
        const double cpu = double(c.cpuNs) / 1e9 / elapsed * 100.0;
        // Records taken plus the growth of the link's buffer. For example, 800 received with the
        // buffer going from 100 to 140 over 20 s gives (800 + 140 - 100) / 20 = 42 records/s.
        const double fetched = double(c.counting.received + c.bufferedAtEnd - c.bufferedAtStart) / elapsed;
        // Each client must reach 38 records/s (0.95 × 40) and stay under 10 % CPU; any miss makes
        // the exit status 1.
        ok = ok && rate >= 0.95 * pace && cpu < 10.0;
        std::printf("%6zu  %7lld  %9.1f  %7.2f  %14.1f  %13.2f %%  %11lld\n", k + 1,
                    static_cast<long long>(c.counting.received), rate, rate / pace, fetched, cpu,
                    static_cast<long long>(c.emptyPolls));
    }
    std::printf("the whole main thread (three windows painting, the server core's timers): %.2f %%\n", mainCpu);
    // Any empty poll means the ring ran dry at some point, so a low rate would come from the
    // server's traffic rather than the link.
    bool dry = false;
    for (const auto& c : clients)
        dry = dry || c->emptyPolls > 0;
    if (dry)
        std::printf("some polls found the ring empty: the server's traffic, not the link, set the pace of this run\n");
    // The clients are destroyed before the rig is torn down, because each holds a reference to one
    // of the rig's links.
    clients.clear();
    rig.down();
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace gv::client

int main(int argc, char** argv)
{
    // Uses the offscreen platform only when the environment names none, so the windows need no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs shorter than 5 s are raised to 5; an argument atoi cannot read gives 0 and so also 5.
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    return gv::client::runBench(seconds);
}
