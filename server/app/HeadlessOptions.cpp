/*
 * Parses gvserver's options from the command line and from an optional "key = value" option file,
 * checking every value before storing it in ServerOptions. One static table holds each option's
 * name, whether it takes a value, its setter and its help text; both parsers look names up there
 * and usageText prints it. Parsing runs in two passes: first every argument is collected and the
 * option file is read into pairs, then the setters run on the file's pairs followed by the command
 * line's, so a later setter overwrites an earlier one. Afterwards the password and folder fall
 * back to the environment, and the folder falls back to the current folder.
 */
#include "server/app/HeadlessOptions.h"

#include "common/AllowList.h"
#include "common/FileModes.h"
#include "server/feed/FeedServer.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace gv::app {
namespace {

using Setter = QString (*)(ServerOptions&, const QString&);

// Trims, then parses; returns nullopt for non-numeric text and for values outside [min, max], so "
// 70000" with max 65535 gives nullopt.
std::optional<int> number(const QString& v, int min, int max)
{
    bool ok = false;
    const int n = v.trimmed().toInt(&ok);
    return ok && n >= min && n <= max ? std::optional(n) : std::nullopt;
}

// The bounds are template arguments so that the error text can name the range; target is only
// written on success, and an empty string means success.
template <int Min, int Max>
QString setInt(int& target, const QString& v, const char* what)
{
    const auto n = number(v, Min, Max);
    if (!n)
        return QStringLiteral("%1 must be a number from %2 to %3").arg(QLatin1String(what)).arg(Min).arg(Max);
    target = *n;
    return {};
}

// Parses into an int first so the 0..65535 range check runs before the narrowing cast.
QString setPort(std::uint16_t& target, const QString& v, const char* what)
{
    int n = 0;
    const QString e = setInt<0, 65535>(n, v, what);
    if (e.isEmpty())
        target = std::uint16_t(n);
    return e;
}

// Only the first line is used, with CR and LF stripped, so a file saved with Windows line endings
// gives the same password.
QString readPasswordFile(ServerOptions& o, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the password file %1").arg(path);
    const QByteArray first = f.readLine(4096);
    o.password = QString::fromUtf8(first).remove(u'\r').remove(u'\n');
    // The warning is only collected here; parsing still succeeds.
    const QString w = exposedFileWarning(path, QStringLiteral("The password file"));
    if (!w.isEmpty())
        o.warnings << w;
    return {};
}

// "none" or an empty value stores an engaged but empty optional, which closes the bus; leaving the
// option out keeps it unset, and busPorts then falls back to Tavrin.ini.
QString setBus(ServerOptions& o, int bus, const QString& v)
{
    const QString t = v.trimmed();
    if (t.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0 || t.isEmpty()) {
        o.bus[std::size_t(bus)] = QString();
        return {};
    }
    // Accepts any absolute path, or any text core::comNumber accepts; any other value is refused.
    if (!t.startsWith(u'/') && !core::comNumber(t))
        return QStringLiteral("bus%1: give COM1..COM8, 1..8, a device path or none").arg(bus);
    o.bus[std::size_t(bus)] = t;
    return {};
}

// One row per long option: takesValue false marks a flag, and set returns an error text or an
// empty string.
struct Option {
    const char* name;
    bool takesValue;
    Setter set;
    const char* help;
};

// Built once; the row order is also the order of the usage text. The lambdas capture nothing, so
// each one converts to the Setter function pointer.
const std::vector<Option>& table()
{
    static const std::vector<Option> options{
        {"folder", true, [](ServerOptions& o, const QString& v) { o.folder = v; return QString(); },
         "program folder (INI files, Log, Export); default $GV_SERVER_FOLDER or the current folder"},
        {"data-source", true, [](ServerOptions& o, const QString& v) { o.dataSource = v.trimmed(); return QString(); },
         "data source name (Serv_Id of CServer.DBF); default GvcsServer"},
        {"user", true, [](ServerOptions& o, const QString& v) { o.userId = v.trimmed(); return QString(); },
         "operator user id; default the last operator in GVCSSVR.INI"},
        {"password", true, [](ServerOptions& o, const QString& v) { o.password = v; return QString(); },
         "operator password (visible in the process list: prefer the two below)"},
        {"password-file", true, readPasswordFile, "file whose first line is the password"},
        {"backup-program", true,
         [](ServerOptions& o, const QString& v) {
             if (!QDir::isAbsolutePath(v.trimmed()))
                 return QStringLiteral("backup-program must be an absolute path");
             o.core.backupProgram = v.trimmed();
             return QString();
         },
         "absolute path of gvbackup; default: beside gvserver"},
        {"bus0", true, [](ServerOptions& o, const QString& v) { return setBus(o, 0, v); },
         "serial port of bus 0: COM1..COM8 (section Ports of Tavrin.ini), a device path, or none;"
         " default Bus1 of Tavrin.ini"},
        {"bus1", true, [](ServerOptions& o, const QString& v) { return setBus(o, 1, v); },
         "serial port of bus 1; default Bus2 of Tavrin.ini"},
        {"bus2", true, [](ServerOptions& o, const QString& v) { return setBus(o, 2, v); },
         "serial port of bus 2; default none"},
        {"baud", true,
         [](ServerOptions& o, const QString& v) {
             // Range-checked first and then restricted to the two speeds, so "abc" and "4800" both
             // get the same message.
             const auto n = number(v, 0, 1000000);
             if (!n || (*n != 2400 && *n != 9600))
                 return QStringLiteral("baud must be 2400 or 9600");
             o.baud = *n;
             return QString();
         },
         "serial speed, 2400 (default) or 9600"},
        {"client-address", true,
         [](ServerOptions& o, const QString& v) { o.core.link.bindAddress = v.trimmed(); return QString(); },
         "address the client links listen on; default 0.0.0.0"},
        {"client-allow", true,
         [](ServerOptions& o, const QString& v) {
             QString error;
             if (!parseAllowList(v, &error))
                 return QStringLiteral("client-allow: ") + error;
             o.core.clientAllow = v.trimmed();
             return QString();
         },
         "client addresses and subnets served on the client links, comma-separated (10.1.0.0/16);"
         " default [Client] Allow of GVCSSVR.INI (empty: all)"},
        {"link-key-file", true,
         [](ServerOptions& o, const QString& v) { o.core.linkKeyFile = v.trimmed(); return QString(); },
         "file of the installation's link key: clients must use the authenticated link mode;"
         " default [Client] LinkKeyFile of GVCSSVR.INI (empty: the default mode)"},
        {"command-port", true,
         [](ServerOptions& o, const QString& v) { return setPort(o.core.link.commandPort, v, "command-port"); },
         "server command port; default 6189"},
        {"transaction-port", true,
         [](ServerOptions& o, const QString& v) {
             return setPort(o.core.link.transactionPort, v, "transaction-port");
         },
         "server transaction port; default 7257"},
        {"client-command-port", true,
         [](ServerOptions& o, const QString& v) {
             return setPort(o.core.link.clientCommandPort, v, "client-command-port");
         },
         "clients' command port; default 4010"},
        {"client-transaction-port", true,
         [](ServerOptions& o, const QString& v) {
             return setPort(o.core.link.clientTransactionPort, v, "client-transaction-port");
         },
         "clients' transaction port; default 4489"},
        {"feed-port", true, [](ServerOptions& o, const QString& v) { return setInt<-1, 65535>(o.core.feedPort, v, "feed-port"); },
         "transaction feed TCP port, -1 to leave it closed; default 1024"},
        {"feed-address", true,
         [](ServerOptions& o, const QString& v) {
             // A null QHostAddress means the text is not a literal IP address, so host names are
             // refused.
             const QHostAddress a(v.trimmed());
             if (a.isNull())
                 return QStringLiteral("feed-address must be an IP address");
             o.core.feedAddress = a;
             return QString();
         },
         "address the transaction feed listens on; default [Feed] Address of GVCSSVR.INI (0.0.0.0)"},
        {"feed-allow", true,
         [](ServerOptions& o, const QString& v) {
             QString error;
             if (!parseAllowList(v, &error))
                 return QStringLiteral("feed-allow: ") + error;
             o.core.feedAllow = v.trimmed();
             return QString();
         },
         "client addresses and subnets the feed serves, comma-separated (10.1.0.0/16);"
         " default [Feed] Allow of GVCSSVR.INI (empty: all)"},
        {"collector-port", true,
         [](ServerOptions& o, const QString& v) {
             // Unlike the port options that go through setPort, 0 is refused here.
             int n = 0;
             const QString e = setInt<1, 65535>(n, v, "collector-port");
             if (e.isEmpty())
                 o.core.collectorPort = n;
             return e;
         },
         "TCP port of the data collectors; default CVPortNo of Tavrin.ini (7110)"},
        {"udp-local-ports", true,
         [](ServerOptions& o, const QString& v) {
             // Ports are gathered into a local list and stored only when all of them parse, so an
             // error leaves the previous list untouched.
             std::vector<int> ports;
             for (const QString& p : v.split(u',', Qt::SkipEmptyParts)) {
                 const auto n = number(p, 0, 65535);
                 if (!n)
                     return QStringLiteral("udp-local-ports: a comma-separated list of ports");
                 ports.push_back(*n);
             }
             // SkipEmptyParts lets "1024,,7110" pass, but "," or an empty value leaves no ports
             // and is refused.
             if (ports.empty())
                 return QStringLiteral("udp-local-ports: a comma-separated list of ports");
             o.core.datagramLocalPorts = ports;
             return QString();
         },
         "local datagram ports, the first one sends; default 1024,7110"},
        {"udp-remote-port", true,
         [](ServerOptions& o, const QString& v) {
             int n = 0;
             const QString e = setInt<1, 65535>(n, v, "udp-remote-port");
             if (e.isEmpty())
                 o.core.datagramRemotePort = n;
             return e;
         },
         "datagram port of the controllers; default 2048"},
        {"udp-address", true,
         [](ServerOptions& o, const QString& v) { o.core.datagramBindAddress = v.trimmed(); return QString(); },
         "address the datagram ports bind to; default 0.0.0.0"},
        {"headless", false, [](ServerOptions& o, const QString&) { o.headless = true; return QString(); },
         "run without a window even when a display is there"},
        {"window", false, [](ServerOptions& o, const QString&) { o.window = true; return QString(); },
         "run the window (when built and a display is there)"},
        {"allow-seeded-password", false,
         [](ServerOptions& o, const QString&) { o.allowSeededPassword = true; return QString(); },
         "start even though a remote user keeps the seeded password and the client links are not on loopback"},
        {"help", false, [](ServerOptions& o, const QString&) { o.help = true; return QString(); }, "this text"},
    };
    return options;
}

// Linear scan; the pointer refers to the static table and stays valid for the life of the program.
const Option* find(const QString& name)
{
    for (const Option& o : table())
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

using Pairs = std::vector<std::pair<QString, QString>>;

// Only collects pairs, checking names and whether a value is present; the values themselves are
// checked later by the setters. Stops at the first bad line and reports it as "path:line".
QString readConfigFile(const QString& path, Pairs& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("cannot read the option file %1").arg(path);
    int lineNo = 0;
    while (!f.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        // Lines starting with '[' are skipped, so INI-style section headers are allowed and
        // ignored.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        // Splits at the first '=', so a value may contain '=': "password = a=b" gives key
        // "password" and value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        const Option* o = find(key);
        if (!o || key == u"config")
            return QStringLiteral("%1:%2: unknown option %3").arg(path).arg(lineNo).arg(key);
        if (o->takesValue && eq < 0)
            return QStringLiteral("%1:%2: %3 needs a value").arg(path).arg(lineNo).arg(key);
        out.emplace_back(key, eq < 0 ? QString() : line.mid(eq + 1).trimmed());
    }
    return {};
}

}  // namespace

// Stops at the first error and returns what was set until then; callers must check r.error before
// using r.options.
ParsedOptions parseServerOptions(const QStringList& args, const Environment& env)
{
    ParsedOptions r;
    Pairs fromFile, fromLine;
    QString config;
    for (int i = 0; i < args.size(); ++i) {
        QString a = args[i];
        // Every argument must be an option; bare words are refused.
        if (!a.startsWith(QStringLiteral("--"))) {
            r.error = QStringLiteral("unexpected argument %1").arg(a);
            return r;
        }
        a = a.mid(2);
        QString value;
        bool inlineValue = false;
        // "--bus0=COM1" carries its value inline; a flag given as "--headless=x" ignores the
        // value.
        if (const qsizetype eq = a.indexOf(u'='); eq >= 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
            inlineValue = true;
        }
        const bool isConfig = a == u"config";
        const Option* o = isConfig ? nullptr : find(a);
        if (!isConfig && !o) {
            r.error = QStringLiteral("unknown option --%1 (try --help)").arg(a);
            return r;
        }
        // The next argument is taken as the value even when it starts with "--", so "--password
        // --x" sets the password to "--x".
        if ((isConfig || o->takesValue) && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = QStringLiteral("--%1 needs a value").arg(a);
                return r;
            }
            value = args[++i];
        }
        // Only the last --config given is read, and only after all arguments are scanned.
        if (isConfig)
            config = value;
        else
            fromLine.emplace_back(a, value);
    }
    if (!config.isEmpty()) {
        r.error = readConfigFile(config, fromFile);
        if (!r.error.isEmpty())
            return r;
        const QString w = exposedFileWarning(config, QStringLiteral("The option file"));
        if (!w.isEmpty())
            r.options.warnings << w;
    }
    // File pairs run before command-line pairs, so the command line wins for any key given in
    // both.
    for (const Pairs* pairs : {&fromFile, &fromLine}) {
        for (const auto& [key, value] : *pairs) {
            // find cannot return null here, because every key was checked when it was collected.
            r.error = find(key)->set(r.options, value);
            if (!r.error.isEmpty())
                return r;
        }
    }
    ServerOptions& o = r.options;
    // The environment is consulted only when no password option was given; a null string from env
    // leaves the password unset, while an empty one sets an empty password.
    if (!o.password) {
        const QString fromEnv = env("GV_SERVER_PASSWORD");
        if (!fromEnv.isNull())
            o.password = fromEnv;
    }
    if (o.folder.isEmpty())
        o.folder = env("GV_SERVER_FOLDER");
    if (o.folder.isEmpty())
        o.folder = QDir::currentPath();
    // Made absolute once and copied into the core configuration, so later code does not depend on
    // the current directory.
    o.folder = QDir(o.folder).absolutePath();
    o.core.programFolder = o.folder;
    return r;
}

void forgetPasswordVariable()
{
    // Overwrites the bytes in place before removing the entry, so the text does not stay in the
    // environment's memory.
    if (char* value = std::getenv("GV_SERVER_PASSWORD"))
        std::memset(value, 0, std::strlen(value));
    qunsetenv("GV_SERVER_PASSWORD");
}

QString usageText()
{
    QString s = QStringLiteral(
        "usage: gvserver [--config FILE] [--OPTION VALUE]...\n"
        "The communication server. Without a display (or with --headless) it runs headless:\n"
        "live transactions are printed on standard output; SIGINT or SIGTERM stops it.\n\n"
        "  --config FILE                 option file of \"key = value\" lines (keys as below)\n");
    for (const Option& o : table()) {
        const QString left = QStringLiteral("  --%1%2").arg(QLatin1String(o.name),
                                                         o.takesValue ? QStringLiteral(" VALUE") : QString());
        // Pads the option column to 32 characters: "  --password VALUE" has 18, so 14 spaces
        // follow. Longer names are not cut.
        s += left.leftJustified(32) + QLatin1String(o.help) + u'\n';
    }
    return s;
}

}  // namespace gv::app
