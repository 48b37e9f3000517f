// gvserver headless stops cleanly however it is asked to, also when its
// standard output has gone away (a pipe whose reader ended first).
#include "CoreFixture.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace gv;
using namespace gv::core::test;

namespace {

// Reads from fd until `text` has arrived, at most ms.
bool readFdUntil(int fd, QByteArray& got, const char* text, int ms = 30000)
{
    // One deadline covers the whole wait, however many reads it takes.
    QDeadlineTimer deadline(ms);
    while (!got.contains(text)) {
        pollfd p{fd, POLLIN, 0};
        // Each poll waits at most 100 ms, so the deadline is rechecked. A poll error ends the wait
        // as a failure.
        if (deadline.hasExpired() || ::poll(&p, 1, 100) < 0)
            return false;
        char buf[4096];
        // Reading also on POLLHUP collects the last bytes the server wrote. A read of 0 with
        // POLLHUP means the server's end is closed without the text.
        const ssize_t n = (p.revents & (POLLIN | POLLHUP)) ? ::read(fd, buf, sizeof buf) : 0;
        if (n > 0)
            got.append(buf, n);
        else if (n == 0 && (p.revents & POLLHUP))
            return false;
    }
    return true;
}

TEST(HeadlessStop, StopsWithShAndSjAfterItsOutputPipeClosed)
{
    const struct {
        const char* name;
        int signal;
    } stops[] = {{"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.name);
        gv::test::TempDir dir;
        // The demo site without controllers gives a server with no bus traffic, so only the stop
        // path is exercised.
        sample::SampleSite site = sample::demoSite();
        site.controllers.clear();
        installSite(dir.path(), site);

        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the child. dup2 then gives the child the write end
        // as its standard output, because a descriptor copied by dup2 does not keep the
        // close-on-exec flag.
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GV_SERVER_PASSWORD"), QStringLiteral("Ridara"));
        env.remove(QStringLiteral("DISPLAY"));
        server.setProcessEnvironment(env);
        // QProcess first points standard output at the null device. The child modifier then
        // replaces that descriptor with the pipe's write end.
        server.setStandardOutputFile(QProcess::nullDevice());
        // The test closes its own copy of the write end after the start. The server then holds the
        // only writer, and the reader's close below leaves it writing into a pipe nobody reads.
        const int writeEnd = out[1];
        server.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        server.start(QStringLiteral(GVSERVER_PATH),
                     {"--headless", "--folder", dir.path(), "--user", "Tavrin", "--bus0", "none", "--bus1", "none",
                      "--udp-local-ports=0", "--udp-address", "127.0.0.1", "--client-address", "127.0.0.1",
                      "--command-port", "0", "--transaction-port", "0", "--feed-port", "0"});
        ::close(out[1]);
        ASSERT_TRUE(server.waitForStarted());
        QByteArray printed;
        // Reading stops at the SG line. After that, any further output from the server goes to a
        // pipe with no reader.
        const bool loggedIn = readFdUntil(out[0], printed, " SG ");
        ::close(out[0]);  // the reader goes away
        ASSERT_TRUE(loggedIn) << printed.constData() << server.readAllStandardError().constData();

        // Both signals are sent with kill, so SIGHUP is tested alongside SIGTERM.
        ASSERT_EQ(::kill(pid_t(server.processId()), stop.signal), 0);
        ASSERT_TRUE(server.waitForFinished(30000));
        const QByteArray errors = server.readAllStandardError();
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 0) << errors.constData();
        // The failed write must be reported exactly once on standard error, not once per later
        // line, and must not change the exit code.
        EXPECT_EQ(errors.count("standard output cannot be written"), 1) << errors.constData();

        const QStringList rows = dailyRows(QDir(dir.path()).filePath(QStringLiteral("Log")));
        EXPECT_TRUE(rows.contains(u"SH:")) << rows.join(u' ').toStdString();
        EXPECT_EQ(rows.value(rows.size() - 1), u"SJ:") << rows.join(u' ').toStdString();
    }
}

}  // namespace
