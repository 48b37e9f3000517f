// Short form of the soak: a bounded number of events per controller.
#include "Soak.h"

#include <iostream>

TEST(Soak, ShortRunEveryEventStoredOnceClientsAndFeedInOrder)
{
    gv::soak::SoakPlan plan;
    plan.eventsPerController = 45;
    plan.timeoutSeconds = 150;
    gv::soak::runSoak(plan, std::cout);
}
