// gvdemo: the quick start's helper.
//   gvdemo install --folder DIR [--sim-script FILE] [--address IP]
//       writes the demo site into the embedded database of DIR (tables and
//       seed rows first) and the simulator's "add" commands into FILE.
//   gvdemo traffic --control-port N [--seed N]
//       connects to gvsim's control socket and swipes the demo cards at random
//       readers every 0.3-1.5 s, an unknown card now and then and a "door
//       forced open" alarm about every 30 s, until SIGINT/SIGTERM.
#include "common/FileModes.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "server/app/sample/SampleSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Set by the signal handler and polled by the traffic loop and by pause.
std::atomic<bool> g_stop{false};

void onSignal(int)
{
    g_stop = true;
}

// Finds the exact token and returns the argument after it; if the name is absent or is the last
// argument, def is returned.
QString option(const QStringList& args, const QString& name, const QString& def = {})
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
}

int install(const QStringList& args)
{
    const QString folder = option(args, QStringLiteral("--folder"));
    // A folder that cannot be created gets the same usage message and exit code 2 as a missing
    // --folder.
    if (folder.isEmpty() || !gv::makePrivateFolder(folder)) {
        std::fprintf(stderr, "gvdemo: install needs --folder DIR\n");
        return 2;
    }
    gv::sample::SampleSite site = gv::sample::demoSite();
    site.networkAddress = option(args, QStringLiteral("--address"), site.networkAddress);
    try {
        // Database errors from resolving, opening or installing are reported and give exit code 1.
        gv::db::Database db(gv::db::DataSourceRegistry(folder).resolve(QStringLiteral("GvcsServer")));
        gv::sample::installSampleSite(db, site);
    } catch (const gv::db::DbError& e) {
        std::fprintf(stderr, "gvdemo: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    const QString script = option(args, QStringLiteral("--sim-script"));
    if (!script.isEmpty()) {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "gvdemo: cannot write %s\n", script.toLocal8Bit().constData());
            return 1;
        }
        // One command per line, with a final newline, written as Latin-1.
        f.write(gv::sample::simulatorCommands(site).join(u'\n').toLatin1() + '\n');
    }
    std::printf("demo site: %zu controllers, %zu card users in %s\n", site.controllers.size(),
                site.cardUsers.size(), QDir(folder).absolutePath().toLocal8Bit().constData());
    return 0;
}

int traffic(const QStringList& args)
{
    bool ok = false;
    // An absent option yields an empty string, toInt then fails, and the port is refused.
    const int port = option(args, QStringLiteral("--control-port")).toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "gvdemo: traffic needs --control-port N\n");
        return 2;
    }
    const QString seedText = option(args, QStringLiteral("--seed"));
    // A given seed makes the sequence of swipes repeatable; without one, every run differs.
    QRandomGenerator rng = seedText.isEmpty() ? QRandomGenerator::securelySeeded()
                                              : QRandomGenerator(seedText.toUInt());
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000)) {
        std::fprintf(stderr, "gvdemo: cannot reach the simulator on port %d\n", port);
        return 1;
    }
    const gv::sample::SampleSite site = gv::sample::demoSite();
    // Sleeps in 50 ms steps so a stop signal takes effect within about 50 ms; durations round up
    // to a multiple of 50.
    auto pause = [&](int ms) {
        for (int waited = 0; waited < ms && !g_stop; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    // Waits up to 200 ms for a reply and discards it; returns false once the socket is no longer
    // connected.
    auto send = [&](const QString& line) {
        socket.write(line.toLatin1() + '\n');
        socket.waitForBytesWritten(1000);
        socket.waitForReadyRead(200);
        socket.readAll();
        return socket.state() == QAbstractSocket::ConnectedState;
    };
    // The alarm comes after 20 to 39 sends, with pauses of 0.3 to 1.5 s between them.
    int untilAlarm = 20 + int(rng.bounded(20));
    while (!g_stop) {
        const auto& c = site.controllers[rng.bounded(quint32(site.controllers.size()))];
        const int door = int(rng.bounded(quint32(c.doors)));
        // Door 2 gives reader 2 or 6, written as the two hex digits "02" or "06".
        const int reader = door + (rng.bounded(2) ? 4 : 0);  // entry or exit reader of the door
        QString line;
        if (--untilAlarm <= 0) {
            untilAlarm = 20 + int(rng.bounded(20));
            line = QStringLiteral("event %1 %2 47 %3").arg(c.bus).arg(c.unit).arg(door, 2, 16, QLatin1Char('0'));
        } else if (rng.bounded(10) == 0) {
            line = QStringLiteral("swipe %1 %2 %3 %4 32").arg(c.bus).arg(c.unit).arg(reader, 2, 16, QLatin1Char('0'))
                       .arg(rng.bounded(800000) + 200000);  // a card nobody holds: "Unknown Card Number"
        } else {
            const auto& u = site.cardUsers[rng.bounded(quint32(site.cardUsers.size()))];
            line = QStringLiteral("swipe %1 %2 %3 %4").arg(c.bus).arg(c.unit).arg(reader, 2, 16, QLatin1Char('0'))
                       .arg(u.card);
        }
        if (!send(line))
            return g_stop ? 0 : 1;
        pause(300 + int(rng.bounded(1200)));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Called before any file is created, so the demo database and the script get the restricted
    // modes.
    gv::useOwnerOnlyFileModes();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == u"install")
        return install(args);
    if (!args.isEmpty() && args[0] == u"traffic")
        return traffic(args);
    std::fprintf(stderr,
                 "usage: gvdemo install --folder DIR [--sim-script FILE] [--address IP]\n"
                 "       gvdemo traffic --control-port N [--seed N]\n");
    return 2;
}
