#pragma once

// A logged-on client over a real server core and the in-process simulator,
// on an empty installation (seed rows only) in SQLite or in a private
// PostgreSQL schema that the server and the client share through the
// program folder's data source registry. The simulator holds a controller
// on each link kind; the client defines them. The client's live monitor
// drains the link, as the main window's timer does.
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "common/db/DataSourceRegistry.h"
#include "download/tests/core/ClientOverCore.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingTones.h"

#include <QFile>
#include <QSqlQuery>
#include <QUuid>

#include <memory>
#include <vector>

namespace gv::scenario::test {

using gv::test::waitFor;

// A simulated controller and the names the client gives it.
struct PlannedController {
    QString name;
    int bus = 0;
    int unit = 0;
    QString model;  // model code
    QString link;   // "serial", "tcp", "udp"
    QString site;   // site name in the client
};

inline const std::vector<PlannedController>& plannedControllers()
{
    static const std::vector<PlannedController> controllers = {
        {QStringLiteral("Entrance"), 0, 1, QStringLiteral("2"), QStringLiteral("serial"), QStringLiteral("Local")},
        {QStringLiteral("Warehouse"), 1, 2, QStringLiteral("5"), QStringLiteral("tcp"), QStringLiteral("Collector")},
        {QStringLiteral("Laboratory"), 1, 3, QStringLiteral("4"), QStringLiteral("udp"), QStringLiteral("Datagrams")},
    };
    return controllers;
}

class ScenarioFixture : public download::test::ClientOverCore, public ::testing::WithParamInterface<db::Engine> {
protected:
    ScenarioFixture()
    {
        // Nothing but the seed rows: the client defines the installation.
        site.controllers.clear();
        site.cardUsers.clear();
    }

    void SetUp() override
    {
        if (GetParam() == db::Engine::PostgreSQL) {
            if (!db::test::pgConfigured())
                GTEST_SKIP() << "PostgreSQL case skipped: GV_TEST_PG_HOST/PORT/USER/DB are not set "
                                "(scripts/test.sh starts a cluster and sets them)";
            m_schema = QStringLiteral("gvs_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
            {
                db::Database admin(db::test::pgSource(QString()));
                QSqlQuery q(admin.connection());
                ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA ") + m_schema));
            }
            registerDataSources(db::test::pgSource(m_schema));
        }
        ASSERT_EQ(sim.execute(QStringLiteral("tcp-port 0")), u"ok");
        ASSERT_EQ(sim.execute(QStringLiteral("udp-port 0")), u"ok");
        for (const PlannedController& c : plannedControllers()) {
            QString line = QStringLiteral("add %1 %2 %3 %4").arg(c.bus).arg(c.unit).arg(c.model, c.link);
            if (c.link != u"serial")
                line += QStringLiteral(" 127.0.0.1");
            const QString answer = sim.execute(line);
            ASSERT_FALSE(answer.startsWith(u"error")) << answer.toStdString();
        }
        ClientOverCore::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(module->database().source().engine, GetParam());
        monitorLink = std::make_unique<client::ClientLinkMonitor>(*link);
        monitorTables = std::make_unique<client::DataModuleMonitorTables>(*module);
        monitor = std::make_unique<client::TClientMonitor>(*monitorLink, *monitorTables, tones);
        monitor->setRunning(true);
    }

    void TearDown() override
    {
        monitor.reset();
        monitorTables.reset();
        monitorLink.reset();
        ClientOverCore::TearDown();
        if (!m_schema.isEmpty()) {
            db::Database admin(db::test::pgSource(QString()));
            QSqlQuery q(admin.connection());
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
            q.exec(QStringLiteral("DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
        }
    }

    void drainClient() override
    {
        if (monitor)
            monitor->drainTimerTick();
        else
            ClientOverCore::drainClient();
    }

    gv::test::RecordingTones tones;
    std::unique_ptr<client::ClientLinkMonitor> monitorLink;
    std::unique_ptr<client::DataModuleMonitorTables> monitorTables;
    std::unique_ptr<client::TClientMonitor> monitor;

private:
    // The server's and the client's data source names, both on the source.
    void registerDataSources(const db::DataSource& s)
    {
        QByteArray ini;
        for (const char* name : {"GvcsServer", "GvcsClient"}) {
            ini += QByteArray("[") + name + "]\r\n";
            ini += "Driver=PostgreSQL\r\n";
            ini += "Host=" + s.host.toUtf8() + "\r\n";
            ini += "Port=" + QByteArray::number(s.port) + "\r\n";
            ini += "Database=" + s.database.toUtf8() + "\r\n";
            ini += "User=" + s.user.toUtf8() + "\r\n";
            ini += "Password=" + s.password.toUtf8() + "\r\n";
            ini += "Schema=" + s.schema.toUtf8() + "\r\n";
        }
        const QString path = dir.write(QString::fromLatin1(db::DataSourceRegistry::kFileName), ini);
        // It holds credentials: the owner's only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    QString m_schema;
};

}  // namespace gv::scenario::test
