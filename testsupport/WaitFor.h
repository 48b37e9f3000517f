#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <functional>
#include <thread>

namespace gv::test {

// Waits until the condition holds, at most timeoutMs; whether it holds. On
// the application's thread the events (timers, sockets) keep being processed
// while waiting; the condition is checked every pollMs.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000, int pollMs = 2)
{
    QDeadlineTimer deadline(timeoutMs);
    const bool appThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        if (appThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

}  // namespace gv::test
