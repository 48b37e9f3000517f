/*
 * Carries out queued commands on its own thread: it waits in one-second steps until some client
 * has ever connected, then every 25 ms takes at most one record from each slot's queue and hands
 * it to the executor. m_stop, guarded by m_lock and signalled through m_cv, lets stop wake a pause
 * at once.
 */
#include "link/server/CommandThread.h"

namespace gv::link {

CommandThread::CommandThread(ClientManager& manager, CommandExecutor& executor)
    : m_manager(manager), m_executor(executor)
{
}

CommandThread::~CommandThread()
{
    stop();
}

void CommandThread::start()
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_lock);
        // Cleared here so a thread started again after stop does not quit at its first pause.
        m_stop = false;
    }
    m_thread = std::thread([this] { loop(); });
}

void CommandThread::stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool CommandThread::pause(int ms)
{
    std::unique_lock lock(m_lock);
    // With a predicate, wait_for returns true as soon as m_stop is set, so the result is false
    // only when stopping; a plain 25 ms time-out gives true.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

int CommandThread::runOnce()
{
    int done = 0;
    for (int slot = 1; slot <= SlotCount; ++slot) {
        QByteArray record;
        if (!m_manager.takeCommand(slot, record))
            continue;
        const auto command = parseCommandRecord(record);
        if (!command)
            continue;  // malformed: dropped without an event
        m_executor.execute(*command, m_manager.identity(slot));
        ++done;
    }
    return done;
}

void CommandThread::loop()
{
    while (!m_manager.anyClientEver())
        if (!pause(1000))
            return;
    do
        runOnce();
    while (pause(25));
}

}  // namespace gv::link
