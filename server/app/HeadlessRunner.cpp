/*
 * Runs the server core without a window. It creates the program folder, takes the folder's
 * instance lock, routes SIGINT, SIGTERM and SIGHUP through a pipe into the Qt event loop, and
 * ignores SIGPIPE. Then it starts the core, logs in, refuses to go on while a seeded password is
 * exposed, and activates the buses. Transactions go to standard output through out, and messages
 * and errors go to standard error through err. After the event loop ends, shutdown's result
 * decides the exit code.
 */
#include "server/app/HeadlessRunner.h"

#include "common/FileModes.h"
#include "common/ServerLock.h"
#include "common/db/Passwords.h"
#include "common/db/Seeds.h"
#include "common/model/TransCodes.h"
#include "server/settings/ServerSettings.h"
#include "server/app/ConsoleBoxes.h"
#include "server/core/ServerCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace gv::app {
namespace {

// Self-pipe: the signal handler writes one byte to end 1, and a QSocketNotifier watching end 0
// quits the event loop, so no Qt call runs inside the handler.
int g_signalPipe[2] = {-1, -1};

// Uses only write, which may be called from a signal handler. The result is ignored: if the write
// fails, a byte already waiting in the pipe still wakes the loop.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void err(const QString& line)
{
    // Standard error may be gone as well; nothing is left to tell then.
    std::fputs(("gvserver: " + line).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // Clears the error flag so a failed write does not stick to later calls.
    std::clearerr(stderr);
}

// A transaction line on standard output. When standard output goes away (a
// pipe whose reader ended) the server runs on: the first failed write is told
// on standard error, later ones are ignored.
void out(const QString& line)
{
    // Static, so the failure is reported once per process.
    static bool failed = false;
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    const bool ok = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size()) &&
                    std::fflush(stdout) == 0;
    if (ok)
        return;
    // errno is saved before clearerr and err can change it.
    const int error = errno;
    std::clearerr(stdout);
    if (!failed) {
        failed = true;
        err(QStringLiteral("standard output cannot be written (%1); transactions are no longer printed")
                .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
}

QString loginFailure(server::LoginOutcome o)
{
    switch (o) {
    case server::LoginOutcome::LoggedIn:
        return {};
    case server::LoginOutcome::BlankUserId:
        return QStringLiteral("no user id given");
    case server::LoginOutcome::ConnectFailed:
        return QStringLiteral("cannot connect to the data source");
    case server::LoginOutcome::DatabaseError:
        return QStringLiteral("the database tables cannot be prepared");
    case server::LoginOutcome::UnknownUser:
        return QStringLiteral("unknown user id");
    case server::LoginOutcome::WrongPassword:
        return QStringLiteral("wrong password");
    case server::LoginOutcome::NoServerAccess:
        return QStringLiteral("the user has no server access");
    }
    // Reached only for a value outside the listed enumerators.
    return QStringLiteral("log-in failed");
}

// The bus ports: as given, else the preselections of "Tavrin.ini" for buses 0 and 1.
core::BusPorts busPorts(const ServerOptions& o)
{
    // Reads Tavrin.ini on each call; its Bus1 and Bus2 are the defaults for buses 0 and 1.
    const server::TavrinIni ini = server::TServerSettings(o.folder).loadPorts();
    core::BusPorts p;
    p.baud = o.baud;
    // Bus 2's default is 0, never positive, so bus 2 stays closed unless given. A bus given as
    // "none" is engaged but empty and stays closed too.
    const int defaults[] = {ini.bus1, ini.bus2, 0};
    for (std::size_t b = 0; b < p.port.size(); ++b) {
        if (o.bus[b])
            p.port[b] = *o.bus[b];
        else if (defaults[b] > 0)
            p.port[b] = QString::number(defaults[b]);
    }
    return p;
}

// Why the server must not open its client links: a user who may log in
// remotely keeps the seeded password, which is published, and the links
// listen beyond loopback. Empty when it may.
QString seededPasswordRefusal(core::TServerCore& core, const QString& bindAddress)
{
    // An empty or unparsable address yields a null QHostAddress, so it counts as listening beyond
    // loopback; with "" the message says "every address".
    const QHostAddress address(bindAddress.trimmed());
    if (!address.isNull() && address.isLoopback())
        return {};
    db::Database* db = core.session().database();
    // Without a database nothing can be checked, so no refusal is returned.
    if (!db)
        return {};
    db::PasswordPolicy policy;
    policy.keepPlain = core.serverIni().keepPlainPasswords;
    const QStringList users = db::remoteUsersWithPassword(*db, db::seededOperatorPassword(), policy);
    if (users.isEmpty())
        return {};
    return QStringLiteral("%1 still %2 the seeded password and the client links listen on %3: change it, or use"
                          " --client-address 127.0.0.1, or start with --allow-seeded-password")
        .arg(users.join(QStringLiteral(", ")), users.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"),
             bindAddress.isEmpty() ? QStringLiteral("every address") : bindAddress);
}

}  // namespace

// Fixed columns: the code is padded to 2 characters, the description padded and cut to exactly 28,
// controller and door padded to 12, and the card padded to 6 but not cut. An empty description is
// replaced by describeCode's text, and the final trim drops trailing spaces when the name is
// empty.
QString formatTransactionLine(const model::TOnlineTrans& t)
{
    const QString code = t.code.str();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(t.date.str(), t.time.str(), code.leftJustified(2),
             (t.description.str().isEmpty() ? model::describeCode(code) : t.description.str()).leftJustified(28).left(28), t.controllerName.str().leftJustified(12),
             t.doorName.str().leftJustified(12), t.cardNo.str().leftJustified(6), t.name.str())
        .trimmed();
}

int runHeadless(const ServerOptions& options, ExceptionGuard* guard)
{
    if (!makePrivateFolder(options.folder)) {
        err(QStringLiteral("cannot create the program folder ") + options.folder);
        return 1;
    }
    // Taken before the signal pipe and the core exist, so a second instance on the same folder
    // exits without touching anything.
    ServerLock instance(options.folder);
    if (!instance.tryLock()) {
        err(QStringLiteral("another gvserver runs on ") + options.folder);
        return 1;
    }

    if (::pipe(g_signalPipe) != 0) {
        err(QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, qApp, [] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        err(QStringLiteral("stopping"));
        QCoreApplication::quit();
    });
    // Installed only after the pipe exists, so onSignal never writes to -1.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);  // the terminal or the session went away
    // A closed pipe on standard output (or a peer gone on any socket) is a
    // failed write, not the end of the server.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    ConsolePresenter presenter(err);
    MessageBoxes boxes(presenter);
    // An exception that reaches the event loop is logged like an error box; the server runs on.
    std::optional<ScopedExceptionReport> exceptions;
    if (guard)
        exceptions.emplace(*guard, errorBoxReport(boxes, QString::fromLatin1(server::kServerTitle)));
    core::TServerCore core(options.core, boxes);
    // Both listeners are set before start.
    core.setTransactionListener([](const model::TOnlineTrans& t) { out(formatTransactionLine(t)); });
    core.setMessageListener(err);

    QString error;
    if (!core.start(&error)) {
        err(error);
        return 1;
    }
    const QString user = options.userId.isEmpty() ? core.serverIni().userId : options.userId;
    const server::LoginOutcome login = core.login(options.dataSource, user, options.password.value_or(QString()));
    if (login != server::LoginOutcome::LoggedIn) {
        err(QStringLiteral("log-in of %1 at %2: %3").arg(user, options.dataSource, loginFailure(login)));
        core.shutdown();
        return 1;
    }
    // Checked after log-in because the check reads the users from the session's database.
    if (!options.allowSeededPassword) {
        const QString refusal = seededPasswordRefusal(core, options.core.link.bindAddress);
        if (!refusal.isEmpty()) {
            err(refusal);
            core.shutdown();
            return 1;
        }
    }
    const core::BusPorts ports = busPorts(options);
    // The buses are activated only after a successful log-in and seeded-password check; each
    // failure path calls shutdown before returning 1.
    if (!core.activate(ports, &error)) {
        err(error);
        core.shutdown();
        return 1;
    }
    err(QStringLiteral("running in %1 as %2; buses %3 | %4 | %5; client links %6/%7; Ctrl+C stops")
            .arg(options.folder, user, ports.port[0].isEmpty() ? QStringLiteral("-") : ports.port[0],
                 ports.port[1].isEmpty() ? QStringLiteral("-") : ports.port[1],
                 ports.port[2].isEmpty() ? QStringLiteral("-") : ports.port[2])
            .arg(core.linkServer().commandPort())
            .arg(core.linkServer().transactionPort()));

    QCoreApplication::exec();

    // shutdown reports whether every queued record was written; if not, the exit code is 1 and the
    // spill file is named.
    const bool written = core.shutdown();
    if (!written)
        err(QStringLiteral("some transactions could not be written; they stay in ") + core.spillPath());
    err(QStringLiteral("stopped"));
    return written ? 0 : 1;
}

}  // namespace gv::app
