// Short form of the load test: every event handed out arrives once, in order.
#include "ThirtyTwoControllers.h"

#include <iostream>

TEST(ThirtyTwoControllers, EveryEventArrivesOnceInOrder)
{
    gv::sim::test::runThirtyTwoControllers(300, 50000, &std::cout);
}
