#pragma once

#include "link/server/ClientManager.h"
#include "link/server/CommandRecord.h"

#include <functional>

namespace gv::proto {
class ICommandPort;
}

namespace gv::link {

enum class CommandOutcome { Success, Failure };

// Carries out one queued controller command through the command port and
// records "S7" (pulse door), the "D" event and the "F" or "E" event.
class CommandExecutor {
public:
    // replyTimeSeconds: [CVTmOut] Time; wait(ms) pauses between the checks of
    // a networked controller's reply.
    CommandExecutor(proto::ICommandPort& port, EventSink events, int replyTimeSeconds,
                    std::function<void(int ms)> wait);

    // The outcome; events are recorded only for commands of the command table.
    CommandOutcome execute(const CommandRecord& command, const SlotIdentity& slot);

private:
    bool run(const CommandRecord& command);

    proto::ICommandPort& m_port;
    EventSink m_events;
    int m_time;
    std::function<void(int)> m_wait;
};

}  // namespace gv::link
