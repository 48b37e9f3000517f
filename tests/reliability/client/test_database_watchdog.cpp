// The client's database watch against a private PostgreSQL cluster that is
// stopped and started again on its port: the first clock tick without the
// database notices it, a database back within three ticks is used again, a
// longer outage ends the program with "Database Connection Lost !".
#include "client/GardovaDB.h"
#include "client/monitor/ClientMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "client/monitor/tests/MonitorFakes.h"
#include "tests/reliability/PrivateCluster.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/RecordingTones.h"
#include "testsupport/TempDir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace gv::reliability {
namespace {

class DatabaseWatchdog : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int started = cluster.start();
        if (started == 3)
            GTEST_SKIP() << "PostgreSQL server binaries not installed";
        ASSERT_EQ(started, 0);
        {
            db::Database d(cluster.source());
            db::createMissingTables(d);
            db::seedEmptyTables(d);
            db::Table t(d, QStringLiteral("CCONTCS"));
            t.open();
            t.insert();
            t.setFieldText(QStringLiteral("T_NAME"), QStringLiteral("Entrance"));
            t.setFieldText(QStringLiteral("T_BUSNO"), QStringLiteral("0"));
            t.setFieldText(QStringLiteral("T_ADDR"), QStringLiteral("1"));
            t.post();
        }
        module = std::make_unique<client::TGardovaDB>(folder.path(), boxes);
        ASSERT_TRUE(module->connect(cluster.source()));
        module->openAllTables();
        tables = std::make_unique<client::DataModuleMonitorTables>(*module);
        monitor = std::make_unique<client::TClientMonitor>(link, *tables, tones);
        monitor->setView(&view);
        monitor->setRunning(true);
    }

    void TearDown() override
    {
        monitor.reset();
        tables.reset();
        module.reset();
    }

    // One clock tick; how long it took.
    qint64 tick()
    {
        QElapsedTimer t;
        t.start();
        monitor->clockTick();
        return t.elapsed();
    }

    PrivateCluster cluster;
    gv::test::TempDir folder;
    gv::test::RecordingMessageBoxes boxes;
    client::test::FakeMonitorLink link;
    gv::test::RecordingTones tones;
    client::test::RecordingMonitorView view;
    std::unique_ptr<client::TGardovaDB> module;
    std::unique_ptr<client::DataModuleMonitorTables> tables;
    std::unique_ptr<client::TClientMonitor> monitor;
};

TEST_F(DatabaseWatchdog, AShortOutageIsNoticedAndTheConnectionIsUsedAgainWhenTheDatabaseIsBack)
{
    tick();
    ASSERT_EQ(monitor->watchdog(), client::TClientMonitor::WatchdogStart);
    ASSERT_EQ(tables->controllerList().size(), 1u);

    ASSERT_EQ(cluster.stop(), 0);
    // Nothing has used the connection since: the watch itself must find out.
    const qint64 noticeMs = tick();
    EXPECT_EQ(monitor->watchdog(), client::TClientMonitor::WatchdogStart - 1) << "noticed at the first tick";
    const qint64 downTickMs = tick();
    EXPECT_EQ(monitor->watchdog(), client::TClientMonitor::WatchdogStart - 2);
    EXPECT_TRUE(view.ended.isEmpty());

    ASSERT_EQ(cluster.start(), 0);
    const qint64 recoverMs = tick();
    EXPECT_EQ(monitor->watchdog(), client::TClientMonitor::WatchdogStart) << "connected again";
    EXPECT_TRUE(view.ended.isEmpty());
    EXPECT_TRUE(boxes.shown().empty()) << "no box while the database was away";
    const std::vector<client::ControllerListEntry> rows = tables->controllerList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u"Entrance");
    // A table the module opened before the outage reads again after at most
    // one failing call (its statements were prepared on the old session).
    db::Table& controllers = module->table(client::ClientTable::Controller);
    bool read = false;
    for (int attempt = 0; attempt < 2 && !read; ++attempt) {
        try {
            controllers.close();
            controllers.open();
            read = !controllers.eof() && controllers.fieldText(QStringLiteral("T_NAME")) == u"Entrance";
        } catch (const std::exception&) {
        }
    }
    EXPECT_TRUE(read);

    std::cout << "database watch: outage noticed in the first tick (" << noticeMs << " ms), a tick while down "
              << downTickMs << " ms, reconnected in the first tick after the return (" << recoverMs << " ms)"
              << std::endl;
}

TEST_F(DatabaseWatchdog, AnOutageOfMoreThanThreeTicksEndsTheProgramOnce)
{
    ASSERT_EQ(cluster.stop(), 0);
    for (int i = 0; i < client::TClientMonitor::WatchdogStart; ++i) {
        tick();
        EXPECT_TRUE(view.ended.isEmpty()) << "tick " << i + 1;
    }
    tick();
    EXPECT_EQ(view.ended, QStringList{client::TClientMonitor::DatabaseLostText});
    ASSERT_EQ(cluster.start(), 0);
    tick();
    tick();
    EXPECT_EQ(view.ended.size(), 1) << "the program ends; nothing more is said";
}

}  // namespace
}  // namespace gv::reliability
