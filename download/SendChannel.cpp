/*
 * Forwards each ISendChannel call one-for-one to the client link, apart from pause, which sleeps
 * the calling thread for the given number of milliseconds.
 */
#include "download/SendChannel.h"

#include <thread>

namespace gv::download {

QueueAnswer LinkSendChannel::queueAwaited(int bus, int unit, const QString& command, const QString& data)
{
    return m_link.queueControllerCommandAwaited(bus, unit, command, data);
}

void LinkSendChannel::queuePaced(int bus, int unit, const QString& command, const QString& data)
{
    m_link.queueControllerCommand(bus, unit, command, data);
}

void LinkSendChannel::sendServerCommand(const QString& code)
{
    m_link.sendCommand(code, {}, false);
}

bool LinkSendChannel::controllerUp(int bus, int unit)
{
    return m_link.controllers().up(bus, unit);
}

void LinkSendChannel::pause(int ms)
{
    // Blocks the thread that calls it, which ISendChannel expects to be the run's own thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace gv::download
