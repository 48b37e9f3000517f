// A running client while gvserver is killed: the client counts the failed
// receives of its transaction link, gives the link up at the fiftieth and
// says so; a server that comes back serves a client that logs on again. A
// server back before the limit tells the stale client that it lost its slot.
#include "ServerRig.h"

#include <iostream>

namespace gv::reliability {
namespace {

// Short waits so that fifty failed polls take seconds; the rule is the same.
link::ClientLinkConfig quick(link::ClientLinkConfig c)
{
    c.timings.idleDelayMs = 50;
    c.timings.pollWaitSteps = 4;      // 200 ms for a poll reply
    c.timings.commandWaitSteps = 40;  // 2 s for a command reply
    return c;
}

class ServerGone : public ServerGoneFixture {};

TEST_F(ServerGone, LinkIsGivenUpAtTheFiftiethFailureAndALogOnWorksOnceTheServerIsBack)
{
    const GoneFigures f = killAndComeBack(quick(rig.linkConfig()));
    std::cout << "server gone: first failure after " << f.noticedMs << " ms, link given up after " << f.endedMs
              << " ms (50 polls, 200 ms reply wait, 50 ms pause); a log-on while it is away failed after "
              << f.refusedMs << " ms; log-on to the restarted server " << f.logOnMs << " ms" << std::endl;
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
