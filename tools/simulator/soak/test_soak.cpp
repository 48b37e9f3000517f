// Long form of the load test (label "long": not part of the quick suite).
// GV_SOAK_EVENTS sets the events per controller (default 15000).
#include "../tests/ThirtyTwoControllers.h"

#include <cstdlib>
#include <iostream>

TEST(ThirtyTwoControllersSoak, EveryEventArrivesOnceInOrder)
{
    const char* env = std::getenv("GV_SOAK_EVENTS");
    const int perController = env ? std::atoi(env) : 15000;
    gv::sim::test::runThirtyTwoControllers(perController > 0 ? perController : 15000, 1800000, &std::cout);
}
