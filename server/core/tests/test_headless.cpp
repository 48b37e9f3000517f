// The gvserver program in headless mode as a process against gvsim, and its options.
#include "CoreFixture.h"

#include "common/db/Seeds.h"
#include "server/app/HeadlessOptions.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

using namespace gv;
using namespace gv::core::test;

namespace {

// Reads the process's standard output as lines until one matches, at most ms.
bool readUntil(QProcess& p, QStringList& lines, const std::function<bool(const QString&)>& match, int ms = 30000)
{
    // Lines already gathered by an earlier call are checked first, so a caller that waits for
    // several patterns on one list still finds a line that arrived together with an earlier match.
    // The three-card loop further down depends on this.
    for (const QString& l : lines)
        if (match(l))
            return true;
    // The deadline covers the whole wait. Each pass blocks at most 100 ms in waitForReadyRead, so
    // the deadline and the process state are rechecked often.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // Only complete lines are taken. A partial line stays buffered until its newline arrives,
        // so the match never sees half a line.
        while (p.canReadLine()) {
            lines << QString::fromLocal8Bit(p.readLine()).trimmed();
            if (match(lines.last()))
                return true;
        }
        // This check comes only after the buffered lines are drained. A process that has exited
        // can print nothing more, so waiting out the deadline would only slow a failing test.
        if (p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(100);
    }
    return false;
}

}  // namespace

TEST(Headless, RunsAgainstGvsimPrintsTransactionsAndStopsCleanlyOnSigterm)
{
    gv::test::TempDir dir;
    const sample::SampleSite site = testSite();
    installSite(dir.path(), site);

    // Port 0 for TCP and UDP lets the system pick free ports. The sample site's commands set up
    // the simulated controllers, and "control 0" opens the control port last, after them.
    QProcess gvsim;
    QStringList simArgs{QStringLiteral("--no-stdin"), QStringLiteral("-e"), QStringLiteral("tcp-port 0"),
                        QStringLiteral("-e"), QStringLiteral("udp-port 0")};
    for (const QString& line : sample::simulatorCommands(site))
        simArgs << QStringLiteral("-e") << line;
    simArgs << QStringLiteral("-e") << QStringLiteral("control 0");
    gvsim.start(QStringLiteral(GVSIM_PATH), simArgs);
    ASSERT_TRUE(gvsim.waitForStarted());
    // The simulator prints one line per endpoint. Waiting for the "control " line means the
    // endpoint lines printed before it are already in simOut.
    QStringList simOut;
    ASSERT_TRUE(readUntil(gvsim, simOut, [](const QString& l) { return l.startsWith(u"control "); }))
        << simOut.join(u'\n').toStdString();
    std::map<QString, QString> endpoint;  // "serial"/"tcp"/"udp"/"control" -> last word
    // The first word of each line is the endpoint's kind and the last word is its address or port.
    // For example, a line "tcp ... 40123" gives endpoint["tcp"] == "40123".
    for (const QString& l : simOut)
        endpoint[l.section(u' ', 0, 0)] = l.section(u' ', -1);

    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the server only through this variable. The check on its environment
    // below relies on that.
    env.insert(QStringLiteral("GV_SERVER_PASSWORD"), QStringLiteral("Ridara"));
    env.remove(QStringLiteral("DISPLAY"));
    server.setProcessEnvironment(env);
    // Separate channels keep standard error out of the lines readUntil matches. Standard error is
    // printed only with a failed assertion.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // Every listener port is 0, so parallel runs do not collide. bus1 is "none", yet the three
    // swipes below still reach the server over the serial, TCP and datagram endpoints of the
    // simulator.
    server.start(QStringLiteral(GVSERVER_PATH),
                 {QStringLiteral("--headless"), QStringLiteral("--folder"), dir.path(), QStringLiteral("--user"),
                  QStringLiteral("Tavrin"), QStringLiteral("--bus0"), endpoint["serial"], QStringLiteral("--bus1"),
                  QStringLiteral("none"), QStringLiteral("--collector-port"), endpoint["tcp"],
                  QStringLiteral("--udp-remote-port"), endpoint["udp"], QStringLiteral("--udp-local-ports=0"),
                  QStringLiteral("--udp-address"), QStringLiteral("127.0.0.1"), QStringLiteral("--client-address"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--command-port"), QStringLiteral("0"),
                  QStringLiteral("--transaction-port"), QStringLiteral("0"), QStringLiteral("--feed-port"),
                  QStringLiteral("0")});
    ASSERT_TRUE(server.waitForStarted());
    QStringList lines;
    // The SG record shows that the log-in with the password from the environment has finished.
    // Only after that can the environment check and the swipes mean anything.
    ASSERT_TRUE(readUntil(server, lines, [](const QString& l) { return l.contains(u" SG "); }))
        << lines.join(u'\n').toStdString() << server.readAllStandardError().toStdString();
    // The password variable is gone from the running server's environment (and from gvbackup's).
    {
        // The whole environment block of the running process is searched as bytes. The password
        // text must not appear anywhere, not just under its variable name. This needs a /proc file
        // system.
        QFile environ(QStringLiteral("/proc/%1/environ").arg(server.processId()));
        ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
        const QByteArray all = environ.readAll();
        EXPECT_FALSE(all.contains("Ridara"));
        // This guards the check above: an empty or unreadable block would pass the "not contains"
        // test on its own.
        EXPECT_TRUE(all.contains("GV_SERVER_FOLDER") || all.contains("PATH="));  // the rest is still there
    }

    QTcpSocket control;
    control.connectToHost(QStringLiteral("127.0.0.1"), quint16(endpoint["control"].toInt()));
    ASSERT_TRUE(control.waitForConnected(5000));
    // The swipes have the form bus, unit, reader, card: one swipe on each of bus 0, 1 and 2.
    control.write("swipe 0 1 00 100006\nswipe 1 2 00 100008\nswipe 2 3 00 100009\n");
    ASSERT_TRUE(control.waitForBytesWritten(5000));
    // Each card is awaited in turn. Because readUntil rescans the lines it already has, the order
    // in which the three transactions are printed does not matter.
    for (const char* card : {"100006", "100008", "100009"})
        ASSERT_TRUE(readUntil(server, lines, [&](const QString& l) { return l.contains(QLatin1String(card)); }))
            << card << "\n" << lines.join(u'\n').toStdString();
    // The printed transaction line carries the card holder's name from the site data, not only the
    // card number.
    EXPECT_TRUE(lines.filter(QStringLiteral("100006")).value(0).contains(u"Fenna Grove"));

    // On Unix, terminate sends SIGTERM. The server must treat it as an ordinary stop, with normal
    // exit and code 0.
    server.terminate();  // SIGTERM
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0) << server.readAllStandardError().toStdString();
    // Lines printed during the stop may still sit in the buffer after waitForFinished. They are
    // drained before SH and SJ are looked up.
    while (server.canReadLine())
        lines << QString::fromLocal8Bit(server.readLine()).trimmed();
    const auto sh = lines.indexOf(QRegularExpression(QStringLiteral(".* SH .*")));
    const auto sj = lines.indexOf(QRegularExpression(QStringLiteral(".* SJ .*")));
    // indexOf gives -1 when a line is missing. The first check catches a missing SH, and the
    // second fails if SJ is missing or comes first.
    EXPECT_GE(sh, 0);
    EXPECT_GT(sj, sh);

    // The daily file under the site's Log folder must hold the datagram swipe, and SJ must be its
    // last row.
    const QStringList rows = dailyRows(QDir(dir.path()).filePath(QStringLiteral("Log")));
    EXPECT_TRUE(rows.contains(u"C0:100009"));
    EXPECT_EQ(rows.value(rows.size() - 1), u"SJ:");

    gvsim.terminate();
    EXPECT_TRUE(gvsim.waitForFinished(10000));
}

// The password file and the option file hold secrets: a warning when others can read them.
TEST(HeadlessOptions, WarnsWhenThePasswordOrOptionFileIsReadableByOthers)
{
    gv::test::TempDir dir;
    const QString pwFile = dir.write(QStringLiteral("pw"), "secret\n");
    const QString conf = dir.write(QStringLiteral("gvserver.conf"), "user = Anna\n");
    // Every variable looks unset to the parser, so only the argument and the file decide the
    // result.
    const app::Environment noEnv = [](const char*) { return QString(); };
    // The owner always gets read and write. Each row adds one more permission bit on top.
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Read access for the group or for others gives exactly one warning. Group write without group
    // read gives none, so only readability is judged.
    const struct {
        QFileDevice::Permissions extra;
        bool warned;
    } modes[] = {{{}, false}, {QFileDevice::ReadGroup, true}, {QFileDevice::ReadOther, true},
                 {QFileDevice::WriteGroup, false}};
    for (const auto& m : modes) {
        // The permission bits are traced as a number, so a failure shows which row it came from.
        SCOPED_TRACE(int(m.extra));
        // Each mode is applied to both the password file and the option file in turn. Each parse
        // is given only one of them.
        for (const auto& [option, path, what] : {std::tuple{"--password-file", pwFile, "password file"},
                                                 std::tuple{"--config", conf, "option file"}}) {
            SCOPED_TRACE(option);
            ASSERT_TRUE(QFile::setPermissions(path, owner | m.extra));
            const app::ParsedOptions r = app::parseServerOptions({QLatin1String(option), path}, noEnv);
            ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
            // A warning must name the kind of file and its path, so the operator can tell which
            // one to fix.
            ASSERT_EQ(r.options.warnings.size(), m.warned ? 1 : 0) << r.options.warnings.join(u'\n').toStdString();
            if (m.warned)
                EXPECT_TRUE(r.options.warnings[0].contains(QLatin1String(what)) &&
                            r.options.warnings[0].contains(path))
                    << r.options.warnings[0].toStdString();
        }
    }
}

TEST(HeadlessOptions, PasswordVariableIsWipedOnceRead)
{
    qputenv("GV_SERVER_PASSWORD", "Ridara");
    // The pointer is taken before the call, so the same storage can be looked at after the
    // variable is dropped.
    const char* before = std::getenv("GV_SERVER_PASSWORD");
    ASSERT_NE(before, nullptr);
    app::forgetPasswordVariable();
    EXPECT_FALSE(qEnvironmentVariableIsSet("GV_SERVER_PASSWORD"));
    EXPECT_EQ(std::strlen(before), 0u);  // the text itself, not only the entry
}

TEST(HeadlessOptions, ParseFromTheCommandLineTheFileAndTheEnvironment)
{
    gv::test::TempDir dir;
    // The file sets four options and holds a "#" line that must be skipped. Its password is
    // overridden in the second case.
    const QString file = dir.write(QStringLiteral("gvserver.conf"),
                                       "# comment\nuser = Anna\nbus0 = COM3\nfeed-port = 1500\npassword = fromfile\n");
    // Only the first line of the password file counts: the second case expects "secret", not the
    // second line.
    const QString pwFile = dir.write(QStringLiteral("pw"), "secret\nsecond line\n");
    // The fake environment supplies the folder and a password. The "defaults" case shows that both
    // are used when no argument sets them.
    std::map<QString, QString> envValues{{"GV_SERVER_PASSWORD", "fromenv"}, {"GV_SERVER_FOLDER", dir.path()}};
    const app::Environment env = [&](const char* n) {
        const auto it = envValues.find(QString::fromLatin1(n));
        return it == envValues.end() ? QString() : it->second;
    };
    const struct {
        const char* name;
        QStringList args;
        QString error;  // a part of the expected error; empty: no error
        std::function<void(const app::ServerOptions&)> check;
    } cases[] = {
        {"defaults", {}, {},
         [&](const app::ServerOptions& o) {
             // With no arguments, the folder, the data source and the password come from the
             // environment or built-in defaults.
             EXPECT_EQ(o.folder, dir.path());
             EXPECT_EQ(o.dataSource, u"GvcsServer");
             EXPECT_EQ(o.password.value_or(QString()), u"fromenv");
             EXPECT_FALSE(o.bus[0].has_value());
             EXPECT_EQ(o.core.feedPort, 1024);
             EXPECT_FALSE(o.core.feedAddress.has_value());  // [Feed] Address of GVCSSVR.INI
             EXPECT_FALSE(o.core.feedAllow.has_value());
             EXPECT_FALSE(o.core.clientAllow.has_value());  // [Client] Allow and LinkKeyFile of GVCSSVR.INI
             EXPECT_FALSE(o.core.linkKeyFile.has_value());
             EXPECT_EQ(o.core.link.commandPort, 6189);
         }},
        {"file, then the command line wins", {"--config", file, "--bus0=/dev/pts/7", "--password-file", pwFile}, {},
         [](const app::ServerOptions& o) {
             // Values from the file apply unless the command line sets the same option. bus0
             // becomes /dev/pts/7 instead of COM3, and the password file wins over both the file's
             // and the environment's password.
             EXPECT_EQ(o.userId, u"Anna");
             EXPECT_EQ(o.bus[0].value_or(QString()), u"/dev/pts/7");
             EXPECT_EQ(o.core.feedPort, 1500);
             EXPECT_EQ(o.password.value_or(QString()), u"secret");
         }},
        {"ports and none", {"--bus1", "none", "--udp-local-ports", "0,7110", "--command-port", "0"}, {},
         [](const app::ServerOptions& o) {
             // "none" gives a present but empty value. An unset bus would give the "?" fallback
             // instead, as bus0 has no value in the defaults case.
             EXPECT_EQ(o.bus[1].value_or(QStringLiteral("?")), u"");
             // The comma list becomes integers in order, and a 0 entry is kept.
             EXPECT_EQ(o.core.datagramLocalPorts.value_or(std::vector<int>{}), (std::vector<int>{0, 7110}));
             EXPECT_EQ(o.core.link.commandPort, 0);
         }},
        {"feed address and allow-list", {"--feed-address", "127.0.0.1", "--feed-allow=10.1.0.0/16, 192.168.1.7"}, {},
         [](const app::ServerOptions& o) {
             // The feed address is parsed into a host address. The allow-list is kept as the text
             // given, spaces included.
             EXPECT_EQ(o.core.feedAddress.value_or(QHostAddress()), QHostAddress(QHostAddress::LocalHost));
             EXPECT_EQ(o.core.feedAllow.value_or(QString()), u"10.1.0.0/16, 192.168.1.7");
         }},
        {"feed options in the file",
         {"--config", dir.write(QStringLiteral("feed.conf"), "feed-address = ::1\nfeed-allow = ::1\n")}, {},
         [](const app::ServerOptions& o) {
             EXPECT_EQ(o.core.feedAddress.value_or(QHostAddress()), QHostAddress(QHostAddress::LocalHostIPv6));
             EXPECT_EQ(o.core.feedAllow.value_or(QString()), u"::1");
         }},
        {"client allow-list and link key", {"--client-allow=10.1.0.0/16; 192.168.1.7", "--link-key-file", "/etc/gv/link.key"},
         {},
         [](const app::ServerOptions& o) {
             // The client allow-list is also kept as text, here with ";" between entries. The
             // bad-list case below shows it is still checked when parsed.
             EXPECT_EQ(o.core.clientAllow.value_or(QString()), u"10.1.0.0/16; 192.168.1.7");
             EXPECT_EQ(o.core.linkKeyFile.value_or(QString()), u"/etc/gv/link.key");
         }},
        {"bad client allow-list", {"--client-allow", "10.1.0.0/16, gate.example"}, "client-allow", {}},
        {"bad feed address", {"--feed-address", "gate.example"}, "feed-address", {}},
        {"bad feed allow-list", {"--feed-allow", "10.0.0.0/99"}, "feed-allow", {}},
        {"unknown option", {"--colour", "red"}, "unknown option", {}},
        {"missing value", {"--user"}, "needs a value", {}},
        {"bad port", {"--command-port", "70000"}, "command-port", {}},
        {"bad bus", {"--bus0", "COM9"}, "bus0", {}},
        {"bad baud", {"--baud", "1200"}, "baud", {}},
        {"bare word", {"run"}, "unexpected", {}},
        {"relative backup program", {"--backup-program", "bin/gvbackup"}, "absolute path", {}},
        {"missing file", {"--config", dir.file(QStringLiteral("nope"))}, "cannot read", {}},
        {"garbage in the file", {"--config", dir.write(QStringLiteral("bad"), "\x01\x02=\xff\n")}, "unknown option", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const app::ParsedOptions r = app::parseServerOptions(k.args, env);
        // An empty error field marks a success case, whose check is then run. Failure cases carry
        // an empty check that is never called.
        if (k.error.isEmpty()) {
            ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
            k.check(r.options);
        } else {
            // The error only has to contain the fragment. For example, port 70000 is above 65535
            // and must be reported under "command-port".
            EXPECT_TRUE(r.error.contains(k.error)) << r.error.toStdString();
        }
    }
}

// The client links do not open beyond loopback while a remote user keeps the
// seeded password, unless the operator says so.
TEST(Headless, SeededPasswordKeepsTheLinksOffTheNetwork)
{
    const struct {
        const char* name;
        QStringList extra;
        bool changePassword;
        bool runs;
    } rows[] = {
        {"every address", {}, false, false},
        {"override", {"--allow-seeded-password"}, false, true},
        {"loopback", {"--client-address", "127.0.0.1"}, false, true},
        {"password changed", {}, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gv::test::TempDir dir;
        // Unless the row changes it, the environment carries the seeded password, so the log-in
        // itself succeeds and only the network rule decides.
        QString password = db::seededOperatorPassword();
        // Both operator accounts get new passwords before the server starts. This is the row where
        // the seeded password is no longer in use.
        if (row.changePassword) {
            installSite(dir.path(), testSite());
            db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
            password = QStringLiteral("Kelvar-204");
            // The minimum iteration count keeps password hashing quick in the test.
            db::PasswordPolicy quick;
            quick.iterations = db::PasswordPolicy::kMinIterations;
            ASSERT_TRUE(db::setOperatorPassword(db, QStringLiteral("Tavrin"), password, quick));
            ASSERT_TRUE(db::setOperatorPassword(db, QStringLiteral("Anna"), QStringLiteral("Anna-7733"), quick));
        }
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GV_SERVER_PASSWORD"), password);
        env.remove(QStringLiteral("DISPLAY"));
        server.setProcessEnvironment(env);
        // The base arguments give no client address, so the links would open on every address
        // unless the row adds loopback.
        server.start(QStringLiteral(GVSERVER_PATH),
                     QStringList{QStringLiteral("--headless"), QStringLiteral("--folder"), dir.path(),
                                 QStringLiteral("--user"), QStringLiteral("Tavrin"), QStringLiteral("--bus0=none"),
                                 QStringLiteral("--bus1=none"), QStringLiteral("--udp-local-ports=0"),
                                 QStringLiteral("--udp-address=127.0.0.1"), QStringLiteral("--command-port=0"),
                                 QStringLiteral("--transaction-port=0"), QStringLiteral("--feed-port=-1")} +
                         row.extra);
        ASSERT_TRUE(server.waitForStarted());
        // The "running in" line and the refusal both appear on standard error.
        server.setReadChannel(QProcess::StandardError);
        QStringList lines;
        // Whether the server runs is decided by "running in" appearing. readUntil gives up early
        // if the process has already exited.
        const bool running = readUntil(server, lines, [](const QString& l) { return l.contains(u"running in"); });
        EXPECT_EQ(running, row.runs) << lines.join(u'\n').toStdString();
        if (running) {
            server.terminate();
            ASSERT_TRUE(server.waitForFinished(30000));
            EXPECT_EQ(server.exitCode(), 0);
        } else {
            // After a refusal the process may already have ended. Otherwise it is given time to
            // exit.
            ASSERT_TRUE(server.state() == QProcess::NotRunning || server.waitForFinished(30000));
            EXPECT_EQ(server.exitCode(), 1);
            // The refusal may be among lines still buffered after the exit, so they are drained
            // before the search.
            while (server.canReadLine())
                lines << QString::fromLocal8Bit(server.readLine()).trimmed();
            // The refusal must name the user who keeps the seeded password, and the option that
            // overrides the rule.
            const QString refusal = lines.filter(QStringLiteral("seeded password")).value(0);
            EXPECT_TRUE(refusal.contains(u"Tavrin")) << lines.join(u'\n').toStdString();
            EXPECT_TRUE(refusal.contains(u"--allow-seeded-password"));
        }
    }
}
