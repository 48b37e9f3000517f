#pragma once

// A PostgreSQL cluster of one test's own on a fixed port (pg-private.sh),
// stopped and started again where the test says; the suite's shared cluster
// is never touched. start() returns 3 when the server binaries are missing.
#include "common/db/DataSource.h"
#include "testsupport/TempDir.h"

#include <QProcess>
#include <QStringList>
#include <QTcpServer>

namespace gv::reliability {

class PrivateCluster {
public:
    PrivateCluster()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    ~PrivateCluster() { run({"stop", m_dir.path()}); }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    int start() { return run({"start", m_dir.path(), QString::number(m_port)}); }
    int stop() { return run({"stop", m_dir.path()}); }
    int port() const { return m_port; }
    db::DataSource source() const
    {
        db::DataSource s;
        s.engine = db::Engine::PostgreSQL;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        s.user = QStringLiteral("postgres");
        s.database = QStringLiteral("postgres");
        return s;
    }

private:
    static int run(const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(GV_RELIABILITY_DIR "/pg-private.sh")} + args);
        if (!p.waitForFinished(120000))
            return -1;
        return p.exitCode();
    }
    gv::test::TempDir m_dir;
    int m_port = 0;
};

}  // namespace gv::reliability
