// The server killed under a client that runs with the link's own waits
// (a second between polls, 2.5 s for a reply): the fifty failures take
// minutes, and the figures are the ones an operator meets.
#include "ServerRig.h"

#include <iostream>

namespace gv::reliability {
namespace {

class ServerGoneLong : public ServerGoneFixture {};

TEST_F(ServerGoneLong, WithTheLinksOwnWaitsTheLinkIsGivenUpAtTheFiftiethFailure)
{
    link::ClientLinkConfig cfg = rig.linkConfig();
    cfg.timings = link::LinkTimings{};
    const GoneFigures f = killAndComeBack(cfg, 300000);
    // Each failed poll costs the whole reply wait, and the pause before it
    // that was in force when the server went: 1 s after an idle poll, next
    // to nothing after one that brought a transaction.
    const qint64 wait = qint64(cfg.timings.stepMs) * cfg.timings.pollWaitSteps;
    EXPECT_GE(f.endedMs, (FailureLimit - 1) * wait);
    EXPECT_LE(f.endedMs, FailureLimit * (wait + cfg.timings.idleDelayMs) + 10000);
    std::cout << "server gone, program waits: first failure after " << f.noticedMs << " ms, link given up after "
              << f.endedMs << " ms; a log-on while it is away failed after " << f.refusedMs
              << " ms; log-on to the restarted server " << f.logOnMs << " ms" << std::endl;
}

}  // namespace
}  // namespace gv::reliability
