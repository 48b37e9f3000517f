// A running client while gvserver is killed: the client counts the failed
// receives of its transaction link, gives the link up at the fiftieth and
// says so; a server that comes back serves a client that logs on again. A
// server back before the limit tells the stale client that it lost its slot.
#include "ServerRig.h"

#include "client/monitor/ClientMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "client/monitor/tests/MonitorFakes.h"
#include "testsupport/RecordingTones.h"

#include <iostream>

namespace gv::reliability {
namespace {

constexpr int FailureLimit = 50;

// A client as the program runs it: the link, and the main window's monitor
// draining it and watching the server every second.
struct RunningClient {
    explicit RunningClient(link::ClientLinkConfig cfg)
        : link(std::move(cfg)), peer(link), monitor(peer, tables, tones)
    {
        monitor.setView(&view);
    }

    bool logOn()
    {
        const link::CommandReply r = link.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara"));
        if (!r.ok) {
            ADD_FAILURE() << "log-on: " << r.text.toStdString();
            return false;
        }
        monitor.setRunning(true);
        return true;
    }

    // The two timers of the main window.
    void tick()
    {
        monitor.drainTimerTick();
        monitor.beeperTimerTick();
    }

    bool sawCard(const QString& card) const
    {
        for (const model::TOnlineTrans& t : monitor.onlineList())
            if (t.cardNo.str() == card && t.code.str().startsWith(u'C'))
                return true;
        return false;
    }

    link::ClientLink link;
    client::ClientLinkMonitor peer;
    client::test::FakeMonitorTables tables;
    gv::test::RecordingTones tones;
    client::test::RecordingMonitorView view;
    client::TClientMonitor monitor;
};

// Short waits so that fifty failed polls take seconds; the rule is the same.
link::ClientLinkConfig quick(link::ClientLinkConfig c)
{
    c.timings.idleDelayMs = 50;
    c.timings.pollWaitSteps = 4;  // 200 ms for a poll reply
    return c;
}

class ServerGone : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.sim->ready()) << "gvsim did not start";
        ASSERT_TRUE(rig.start()) << rig.serverErrors().toStdString();
    }

    // A swipe at the serial unit reaches the client.
    bool swipeReaches(RunningClient& c, const QString& card)
    {
        if (rig.simCommand(QStringLiteral("swipe 0 1 00 ") + card).value(0) != u"ok")
            return false;
        return waitFor([&] {
            c.tick();
            return c.sawCard(card);
        }, 20000);
    }

    ServerRig rig;
};

TEST_F(ServerGone, LinkIsGivenUpAtTheFiftiethFailureAndALogOnWorksOnceTheServerIsBack)
{
    auto first = std::make_unique<RunningClient>(quick(rig.linkConfig()));
    ASSERT_TRUE(first->logOn());
    ASSERT_TRUE(swipeReaches(*first, QStringLiteral("100001")));
    EXPECT_EQ(first->link.linkFailures(), 0);

    QElapsedTimer gone;
    rig.kill();
    gone.start();
    qint64 noticedMs = -1;
    bool endedEarly = false;
    ASSERT_TRUE(waitFor([&] {
        // Read before the tick: while fewer than fifty have failed, the
        // link polls on and the program does not end.
        const int failures = first->link.linkFailures();
        const bool terminating = first->link.isTerminating();
        first->tick();
        if (failures > 0 && noticedMs < 0)
            noticedMs = gone.elapsed();
        if (failures < FailureLimit && (terminating || !first->view.ended.isEmpty()))
            endedEarly = true;
        return !first->view.ended.isEmpty();
    }, 60000, 5));
    const qint64 endedMs = gone.elapsed();
    EXPECT_FALSE(endedEarly) << "the link was given up before fifty failures";
    EXPECT_EQ(first->view.ended, QStringList{client::TClientMonitor::ConnectionLostText});
    EXPECT_TRUE(first->link.isTerminating());
    for (int i = 0; i < 3; ++i)
        first->tick();
    EXPECT_EQ(first->view.ended.size(), 1) << "said once";

    // The program ends; started again, it logs on to the server that is back.
    ASSERT_TRUE(rig.start()) << rig.serverErrors().toStdString();
    EXPECT_EQ(first->link.linkFailures(), FailureLimit) << "no poll after the link was given up";
    first.reset();
    QElapsedTimer back;
    back.start();
    RunningClient second(quick(rig.linkConfig()));
    ASSERT_TRUE(second.logOn());
    const qint64 logOnMs = back.elapsed();
    EXPECT_TRUE(swipeReaches(second, QStringLiteral("100002")));
    const link::CommandReply status = second.link.sendCommand(QStringLiteral("SSC"), {}, true);
    EXPECT_TRUE(status.received);
    EXPECT_EQ(status.text.left(2), u"NU") << "bus 0: unit 0 not defined, unit 1 up";
    EXPECT_TRUE(second.view.ended.isEmpty());

    std::cout << "server gone: first failure after " << noticedMs << " ms, link given up after " << endedMs
              << " ms (50 polls, 200 ms reply wait, 50 ms pause); log-on to the restarted server " << logOnMs
              << " ms" << std::endl;
}

TEST_F(ServerGone, AServerBackBeforeTheLimitTellsTheStaleClientThatItWasDropped)
{
    RunningClient stale(quick(rig.linkConfig()));
    ASSERT_TRUE(stale.logOn());
    ASSERT_TRUE(swipeReaches(stale, QStringLiteral("100011")));

    rig.kill();
    ASSERT_TRUE(waitFor([&] {
        stale.tick();
        return stale.link.linkFailures() >= 3;
    }, 20000, 5));
    QElapsedTimer back;
    ASSERT_TRUE(rig.start()) << rig.serverErrors().toStdString();
    back.start();
    // The new server holds no slot for it: without a word the client would
    // poll on unanswered for good, showing nothing.
    ASSERT_TRUE(waitFor([&] {
        stale.tick();
        return !stale.view.ended.isEmpty();
    }, 20000, 5));
    const qint64 toldMs = back.elapsed();
    EXPECT_EQ(stale.view.ended, QStringList{client::TClientMonitor::DroppedText});
    EXPECT_LT(stale.link.linkFailures(), FailureLimit);
    std::cout << "server back after " << stale.link.linkFailures() << " failures: the stale client told in " << toldMs
              << " ms" << std::endl;
}

}  // namespace
}  // namespace gv::reliability
