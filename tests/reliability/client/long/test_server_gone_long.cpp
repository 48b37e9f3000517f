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
    // Each failed poll costs the pause before it and the whole reply wait.
    const qint64 perPoll = cfg.timings.idleDelayMs + qint64(cfg.timings.stepMs) * cfg.timings.pollWaitSteps;
    EXPECT_GE(f.endedMs, (FailureLimit - 1) * perPoll);
    std::cout << "server gone, program waits: first failure after " << f.noticedMs << " ms, link given up after "
              << f.endedMs << " ms; log-on to the restarted server " << f.logOnMs << " ms" << std::endl;
}

}  // namespace
}  // namespace gv::reliability
