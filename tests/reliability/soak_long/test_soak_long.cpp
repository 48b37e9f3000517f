// Long form of the soak (label "long"): GV_SOAK_MINUTES of load (default 30).
#include "../soak/Soak.h"

#include <cstdlib>
#include <iostream>

TEST(Soak, LongRunEveryEventStoredOnceMemoryFlat)
{
    const char* env = std::getenv("GV_SOAK_MINUTES");
    const int minutes = env && std::atoi(env) > 0 ? std::atoi(env) : 30;
    gv::soak::SoakPlan plan;
    plan.seconds = minutes * 60;
    plan.timeoutSeconds = 600;
    gv::soak::runSoak(plan, std::cout);
}
