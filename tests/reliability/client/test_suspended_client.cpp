// A client that has suspended polling with "SOS" and ends before its "SOE":
// the server resumes polling when the client's slot goes (at once when the
// client says goodbye, at the log-out time when it was killed), and the
// events the controllers made meanwhile are collected once.
#include "SuspendedClient.h"

#include <iostream>

namespace gv::reliability {
namespace {

constexpr int LogOutSeconds = 3;

class SuspendedClient : public SuspendedClientFixture {
protected:
    SuspendedClient() : SuspendedClientFixture(LogOutSeconds) {}
};

TEST_F(SuspendedClient, PollingResumesWhenTheSuspendingClientIsGoneAndNoEventIsLost)
{
    struct Case {
        const char* name;
        End end;
        qint64 atLeastMs, atMostMs;  // from the client's end to polls again
        const char* card;
    };
    const Case cases[] = {
        {"gvcli killed (SIGKILL) after SOS", End::Killed, (LogOutSeconds - 1) * 1000, (LogOutSeconds + 3) * 1000,
         "100021"},
        {"client closed after SOS (disconnect byte)", End::Closed, 0, 1500, "100022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 resumedMs = endAfterOperationStart(c.end, c.card, c.atLeastMs, c.atMostMs);
        if (HasFatalFailure())
            return;
        std::cout << c.name << ": polling resumed " << resumedMs << " ms after the client's end (LogOutTime "
                  << LogOutSeconds << " s); the card made meanwhile stored once" << std::endl;
    }
}

}  // namespace
}  // namespace gv::reliability
