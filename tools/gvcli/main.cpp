// gvcli: logs on to a server over the client links and prints live
// transactions, sends one command, or asks for controller or door status.
#include "common/FileModes.h"
#include "link/client/ClientLink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace gv::link;

namespace {

void print(const QString& s)
{
    std::fputs(qPrintable(s), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int fail(const QString& s)
{
    std::fputs(qPrintable(s), stderr);
    std::fputc('\n', stderr);
    return 1;
}

QString describe(const gv::model::TOnlineTrans& t)
{
    return QStringLiteral("%1 %2 %3 %4 bus %5 unit %6 reader %7 card %8 %9 | %10 | %11 | %12 %13")
        .arg(t.date.str(), t.time.str(), t.code.str(), t.description.str().trimmed(), t.busNo.str(), t.unitNo.str(),
             t.readerNo.str(), t.cardNo.str(), t.name.str().trimmed())
        .arg(t.controllerName.str().trimmed(), t.doorName.str().trimmed(), t.workstation.str().trimmed(),
             t.ipAddress.str().trimmed());
}

int watch(ClientLink& link, int count, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int shown = 0;
    while (count <= 0 || shown < count) {
        if (seconds > 0 && std::chrono::steady_clock::now() > end)
            break;
        if (link.isDroppedByServer())
            return fail(QStringLiteral("Client connection terminated by Server application"));
        if (link.isTerminating())
            return fail(QStringLiteral("Server connection lost. Terminating..."));
        const gv::model::TOnlineTrans t = link.takeNextTransaction();
        if (t.date.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        print(describe(t));
        ++shown;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    gv::useOwnerOnlyFileModes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gvcli"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Client link checker.\n"
        "Actions:\n"
        "  watch                      print transactions as they arrive\n"
        "  command CODE [DATA]        send a link command and print the reply\n"
        "  smd BUS UNIT CMD [DATA]    queue a controller command on the server\n"
        "  status controllers         the 64-character controller status\n"
        "  status doors BUS           the door status of one bus"));
    p.addHelpOption();
    const QCommandLineOption server({"s", "server"}, "Server address.", "address", "127.0.0.1");
    const QCommandLineOption local({"l", "local"}, "Local address to bind (one per client on a machine).", "address",
                                   "0.0.0.0");
    const QCommandLineOption user({"u", "user"}, "User id.", "id");
    const QCommandLineOption password({"p", "password"}, "Password.", "password");
    const QCommandLineOption ports("ports", "Server command, server transaction, client command, client transaction ports.",
                                   "a,b,c,d", "6189,7257,4010,4489");
    const QCommandLineOption workstation("workstation", "Workstation name (default: host name).", "name");
    const QCommandLineOption count("count", "watch: stop after N transactions.", "n", "0");
    const QCommandLineOption seconds("seconds", "watch: stop after S seconds.", "s", "0");
    const QCommandLineOption nowait("no-wait", "command: do not wait for the reply.");
    p.addOptions({server, local, user, password, ports, workstation, count, seconds, nowait});
    p.addPositionalArgument("action", "watch | command | smd | status");
    p.process(app);

    const QStringList args = p.positionalArguments();
    if (args.isEmpty())
        return fail(p.helpText());
    const QStringList portList = p.value(ports).split(',');
    if (portList.size() != 4)
        return fail(QStringLiteral("--ports needs four numbers"));

    ClientLinkConfig cfg;
    cfg.serverAddress = p.value(server);
    cfg.localAddress = p.value(local);
    cfg.serverCommandPort = std::uint16_t(portList[0].toUInt());
    cfg.serverTransactionPort = std::uint16_t(portList[1].toUInt());
    cfg.clientCommandPort = std::uint16_t(portList[2].toUInt());
    cfg.clientTransactionPort = std::uint16_t(portList[3].toUInt());
    cfg.workstation = p.value(workstation);
    ClientLink link(cfg);
    if (!link.startError().isEmpty())
        return fail(link.startError());

    const CommandReply logon = link.logOn(p.value(user), p.value(password));
    if (!logon.ok)
        return fail(QStringLiteral("Log on: %1").arg(logon.text));

    int rc = 0;
    const QString action = args[0];
    if (action == QLatin1String("watch")) {
        rc = watch(link, p.value(count).toInt(), p.value(seconds).toInt());
    } else if (action == QLatin1String("command") && args.size() >= 2) {
        const CommandReply r = link.sendCommand(args[1].toUpper(), args.mid(2).join(' '), !p.isSet(nowait));
        print(QStringLiteral("%1 %2").arg(r.ok ? "OK" : "FAILED", r.text));
        rc = r.ok || p.isSet(nowait) ? 0 : 2;
    } else if (action == QLatin1String("smd") && args.size() >= 4) {
        link.queueControllerCommand(args[1].toInt(), args[2].toInt(), args[3], args.mid(4).join(' '));
        print(QStringLiteral("queued"));
    } else if (action == QLatin1String("status") && args.size() >= 2) {
        const bool doors = args[1] == QLatin1String("doors");
        const CommandReply r = doors ? link.sendCommand("SSD", args.value(2, "0").left(1), true)
                                     : link.sendCommand("SSC", {}, true);
        print(r.text);
        rc = r.text.isEmpty() ? 2 : 0;
    } else {
        rc = fail(p.helpText());
    }
    link.sendCommand(QStringLiteral("SLO"), {}, true);
    return rc;
}
