// gvcli: logs on to a server over the client links and prints live
// transactions, sends one command, or asks for controller or door status.
#include "common/CodePage.h"
#include "common/FileModes.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "link/client/ClientLink.h"
#include "link/client/ReplyVerdict.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

using namespace gv::link;

namespace {

// Flushes after every line so each transaction shows up at once, even when standard output is a
// pipe or a file.
void print(const QString& s)
{
    std::fputs(qPrintable(s), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Error text goes to standard error; the 1 it returns lets callers end with return fail(...).
int fail(const QString& s)
{
    std::fputs(qPrintable(s), stderr);
    std::fputc('\n', stderr);
    return 1;
}

QString describe(const gv::model::TOnlineTrans& t)
{
    // The first arg call fills %1 to %9 and the second %10 to %13; the text fields lose their
    // leading and trailing spaces.
    return QStringLiteral("%1 %2 %3 %4 bus %5 unit %6 reader %7 card %8 %9 | %10 | %11 | %12 %13")
        .arg(t.date.str(), t.time.str(), t.code.str(), t.description.str().trimmed(), t.busNo.str(), t.unitNo.str(),
             t.readerNo.str(), t.cardNo.str(), t.name.str().trimmed())
        .arg(t.controllerName.str().trimmed(), t.doorName.str().trimmed(), t.workstation.str().trimmed(),
             t.ipAddress.str().trimmed());
}

// Prints the server's answer as it came; the exit status tells whether it accepted.
int report(const QString& code, const CommandReply& reply, bool waited);

// "command CODE [DATA]" or "smd BUS UNIT CMD [DATA]": sends it and prints the
// answer. Nothing when words name neither.
std::optional<int> sendAction(ClientLink& link, const QStringList& words, bool wait)
{
    // value(0) gives an empty string for an empty list, so no words still fall through to nullopt.
    const QString action = words.value(0);
    if (action == QLatin1String("command") && words.size() >= 2) {
        // Upper-cased, so a code typed as ssc is sent as SSC; the remaining words, joined by
        // single spaces, are its data.
        const QString code = words[1].toUpper();
        // A code the server never answers is not waited for, so report prints sent for it.
        wait = wait && !isUnanswered(code);
        return report(code, link.sendCommand(code, words.mid(2).join(' '), wait), wait);
    }
    if (action == QLatin1String("smd") && words.size() >= 4) {
        // Bus and unit become two digits each, then "00", then CMD and the remaining words: smd 3
        // 12 X1 ab gives 031200X1ab. Words that are not numbers count as 0.
        const QString data = QString::asprintf("%02d%02d%02d", words[1].toInt(), words[2].toInt(), 0) + words[3]
                             + words.mid(4).join(' ');
        // smd always waits for the answer, whatever the caller's wait flag says.
        return report(QStringLiteral("SMD"), link.sendCommand(QStringLiteral("SMD"), data, true), true);
    }
    // Nothing here means the words were no send action; the caller tries other actions or
    // complains.
    return std::nullopt;
}

// Complete lines of standard input that have arrived, without waiting for more.
class InputLines {
public:
    // Reads whatever is ready without blocking and returns only finished lines; a trailing partial
    // line waits for the next call.
    QStringList take()
    {
        QStringList lines;
        // A zero timeout makes poll only check readiness, so the watch loop never stalls on
        // standard input.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        while (m_open && ::poll(&in, 1, 0) > 0) {
            char chunk[512];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            // Zero is end of input and a negative count an error; either way stdin is not polled
            // again, but lines already pending are still handed out.
            if (n <= 0) {
                m_open = false;  // end of input: watching goes on
                break;
            }
            m_pending.append(chunk, qsizetype(n));
        }
        qsizetype end = 0;
        // Example: pending "command SSC\nsmd 1" yields "command SSC" and keeps "smd 1" until its
        // newline arrives.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            lines << QString::fromLocal8Bit(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
        }
        return lines;
    }

private:
    // Bytes read after the last newline, kept for the next call.
    QByteArray m_pending;
    bool m_open = true;
};

int watch(ClientLink& link, int count, int seconds, bool commands)
{
    InputLines input;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int shown = 0;
    while (count <= 0 || shown < count) {
        if (seconds > 0 && std::chrono::steady_clock::now() > end)
            break;
        // The connection checks run every round, before commands and transactions, and end the
        // watch with status 1.
        if (link.isDroppedByServer())
            return fail(QStringLiteral("Client connection terminated by Server application"));
        if (link.isTerminating())
            return fail(QStringLiteral("Server connection lost. Terminating..."));
        if (commands) {
            for (const QString& line : input.take()) {
                // Each command line waits for its reply; a line that is no command is reported and
                // skipped, and a command's own status never changes the watch's result.
                if (!line.isEmpty() && !sendAction(link, line.split(u' ', Qt::SkipEmptyParts), true))
                    fail(QStringLiteral("not a command: %1 (command CODE [DATA], smd BUS UNIT CMD [DATA])").arg(line));
            }
        }
        const gv::model::TOnlineTrans t = link.takeNextTransaction();
        // An empty date means no transaction is waiting; the 100 ms sleep keeps the loop from
        // spinning, so when idle the limits are checked about ten times a second.
        if (t.date.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        print(describe(t));
        ++shown;
    }
    return 0;
}

// Controller and door names from the installation's database, for the status rows.
struct Names {
    ControllerStatusTable controllers;
    DoorNameTable doors;
};

bool loadNames(const QString& folder, const QString& dataSource, Names& names)
{
    try {
        // The data source name is looked up in the folder's registry; any DbError from here on is
        // caught below.
        gv::db::Database db(gv::db::DataSourceRegistry(folder).resolve(dataSource));
        std::vector<ControllerRow> controllers;
        gv::db::Query c(db, QStringLiteral("SELECT T_BUSNO, T_Addr, T_Name FROM ") + db.tableName(QStringLiteral("CCONTCS")));
        for (c.open(); !c.eof(); c.next())
            controllers.push_back({c.fieldText(QStringLiteral("T_BUSNO")), c.fieldText(QStringLiteral("T_Addr")),
                                   c.fieldText(QStringLiteral("T_Name"))});
        std::vector<DoorRow> doors;
        gv::db::Query d(db, QStringLiteral("SELECT T_BUS, T_Addr, T_DoorNo, T_Name FROM ") + db.tableName(QStringLiteral("CDOORCS")));
        for (d.open(); !d.eof(); d.next())
            doors.push_back({d.fieldText(QStringLiteral("T_BUS")), d.fieldText(QStringLiteral("T_Addr")),
                             d.fieldText(QStringLiteral("T_DoorNo")), d.fieldText(QStringLiteral("T_Name"))});
        // Both tables are loaded only after both queries have finished, so a failed query leaves
        // names untouched.
        names.controllers.load(controllers);
        names.doors.load(doors);
        return true;
    } catch (const gv::db::DbError& e) {
        // The error is printed but the caller goes on, showing status rows without names.
        fail(QStringLiteral("Names: %1").arg(e.message()));
        return false;
    }
}

int report(const QString& code, const CommandReply& reply, bool waited)
{
    // A command sent without waiting has no reply to judge, so it counts as sent.
    const Verdict v = waited ? verdictOf(code, reply) : Verdict::Sent;
    if (v == Verdict::Sent)
        print(QStringLiteral("sent"));
    else if (v == Verdict::NoAnswer)
        fail(QStringLiteral("no answer from the server"));
    else
        print(reply.text);
    return exitStatusOf(v);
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
        "  watch [--commands]         print transactions as they arrive (and run commands read\n"
        "                             from standard input, one a line)\n"
        "  command CODE [DATA]        send a link command and print the reply\n"
        "  smd BUS UNIT CMD [DATA]    queue a controller command on the server\n"
        "  status controllers         controller status, one row per unit\n"
        "  status doors BUS           door status of one bus, one row per door\n"
        "Exit status: 0 the server accepted (or a command it never answers was sent),\n"
        "1 it refused (or the log-on failed), 2 no answer."));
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
    const QCommandLineOption folder("folder", "status: program folder whose database names the controllers and doors.",
                                    "dir");
    const QCommandLineOption dataSource("data-source", "status: data source name in that folder.", "name",
                                        "GvcsServer");
    const QCommandLineOption waitServer("wait-server",
                                        "Keep trying to connect for S seconds while the server does not answer.", "s",
                                        "0");
    const QCommandLineOption codePage("codepage", "Code page of the installation's texts: 1252, GBK, Big5, 1251.",
                                      "name", "1252");
    const QCommandLineOption linkKeyFile("link-key-file",
                                         "File of the installation's link key: the authenticated link mode.", "file");
    const QCommandLineOption commands("commands",
                                      "watch: run the lines of standard input as commands while watching"
                                      " (command CODE [DATA], smd BUS UNIT CMD [DATA]).");
    p.addOptions({server, local, user, password, ports, workstation, count, seconds, nowait, folder, dataSource,
                  codePage, waitServer, linkKeyFile, commands});
    p.addPositionalArgument("action", "watch | command | smd | status");
    // process prints help or an error and exits for --help and for options it cannot parse.
    p.process(app);

    const QStringList args = p.positionalArguments();
    // With no action the help text goes to standard error and the status is 1.
    if (args.isEmpty())
        return fail(p.helpText());
    // Four ports in order: server command, server transaction, client command, client transaction,
    // as in the default 6189,7257,4010,4489.
    const QStringList portList = p.value(ports).split(',');
    if (portList.size() != 4)
        return fail(QStringLiteral("--ports needs four numbers"));
    const gv::codepage::CodePage* page = gv::codepage::find(p.value(codePage));
    if (!page)
        return fail(QStringLiteral("--codepage: unknown code page ") + p.value(codePage));
    // Set before the link is built and before any text is exchanged; an unknown name has already
    // ended the program.
    gv::codepage::setCurrent(*page);

    ClientLinkConfig cfg;
    cfg.serverAddress = p.value(server);
    cfg.localAddress = p.value(local);
    cfg.serverCommandPort = std::uint16_t(portList[0].toUInt());
    cfg.serverTransactionPort = std::uint16_t(portList[1].toUInt());
    cfg.clientCommandPort = std::uint16_t(portList[2].toUInt());
    cfg.clientTransactionPort = std::uint16_t(portList[3].toUInt());
    cfg.workstation = p.value(workstation);
    if (p.isSet(linkKeyFile)) {
        // A warning about the key file is shown but does not stop the program; only an empty key
        // does, with the file's error.
        const gv::link::LinkKeyFile key = gv::link::loadLinkKey(p.value(linkKeyFile));
        if (!key.warning.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(key.warning));
        if (key.key.isEmpty())
            return fail(key.error);
        cfg.linkKey = key.key;
    }
    ClientLink link(cfg);
    // A link that could not start ends the program with its error before any log-on.
    if (!link.startError().isEmpty())
        return fail(link.startError());

    // A server still starting does not answer the greeting; a refusal ends the wait at once.
    QDeadlineTimer connectBy(std::chrono::seconds(std::max(0, p.value(waitServer).toInt())));
    CommandReply logon = link.logOn(p.value(user), p.value(password));
    // A link-key refusal is a refusal too: it says why instead of "Connection Error".
    while (!logon.ok && !link.isConnected() && !link.isDroppedByServer() && !connectBy.hasExpired()
           && logon.text.startsWith(QLatin1String("Connection Error"))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        logon = link.logOn(p.value(user), p.value(password));
    }
    if (!logon.ok)
        return fail(QStringLiteral("Log on: %1").arg(logon.text));

    int rc = 0;
    const QString action = args[0];
    // Actions are tried in turn: watch, then command or smd through sendAction, then status;
    // anything else prints the help.
    if (action == QLatin1String("watch")) {
        rc = watch(link, p.value(count).toInt(), p.value(seconds).toInt(), p.isSet(commands));
    } else if (const auto sent = sendAction(link, args, !p.isSet(nowait))) {
        rc = *sent;
    } else if (action == QLatin1String("status") && args.size() >= 2) {
        // The doors form asks with SSD for one bus, the controller form with SSC and no data; both
        // wait for the answer.
        const bool doors = args[1] == QLatin1String("doors");
        const int bus = args.value(2, "0").toInt();
        const CommandReply r = doors ? link.sendCommand("SSD", args.value(2, "0").left(1), true)
                                     : link.sendCommand("SSC", {}, true);
        // Without a received reply there is nothing to show; with one the status stays 0 whatever
        // the rows say.
        if (!r.received) {
            fail(QStringLiteral("no answer from the server"));
            rc = exitStatusOf(Verdict::NoAnswer);
        } else {
            Names names;
            // Names are read only when --folder is given; if that fails, null tables make the rows
            // come without names.
            const bool named = p.isSet(folder) && loadNames(p.value(folder), p.value(dataSource), names);
            const QStringList rows = doors ? doorStatusRows(bus, r.text, named ? &names.doors : nullptr)
                                           : controllerStatusRows(r.text, named ? &names.controllers : nullptr);
            for (const QString& line : rows)
                print(line);
        }
    } else {
        rc = fail(p.helpText());
    }
    // Log-off is sent after every action, whatever its outcome, and its reply never changes the
    // exit status.
    link.sendCommand(QStringLiteral("SLO"), {}, true);
    return rc;
}
