// gvcli killed between "SOS" and "SOE" against a server with its default
// log-out time: the poll threads wait for the slot's time-out, about two
// minutes, and then collect what the controllers made meanwhile.
#include "SuspendedClient.h"

#include <iostream>

namespace gv::reliability {
namespace {

class SuspendedClientLong : public SuspendedClientFixture {
protected:
    SuspendedClientLong() : SuspendedClientFixture(0) {}
};

TEST_F(SuspendedClientLong, AKilledClientHoldsPollingForTheDefaultLogOutTime)
{
    const int logOutMs = 120 * 1000;  // [Client] LogOutTime
    // The count restarts at the client's last poll, up to a second before its end.
    const qint64 resumedMs = endAfterOperationStart(End::Killed, "100031", logOutMs - 2000, logOutMs + 4000);
    std::cout << "gvcli killed after SOS, default LogOutTime: polling resumed " << resumedMs
              << " ms after the kill; the card made meanwhile stored once" << std::endl;
}

}  // namespace
}  // namespace gv::reliability
