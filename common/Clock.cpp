/*
 * Implements the clock interface with Qt's local current time and the steady clock in
 * milliseconds, through one process-wide instance made on first use.
 */
#include "common/Clock.h"

#include <chrono>

namespace gv {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::int64_t SystemClock::tickMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

}  // namespace gv
