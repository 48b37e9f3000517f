#pragma once

#include "link/server/ClientManager.h"
#include "link/server/CommandExecutor.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace gv::link {

// TCommandThread: idles until a client has ever connected, then takes at most
// one record from each slot's queue in turn and carries it out, 25 ms apart.
class CommandThread {
public:
    CommandThread(ClientManager& manager, CommandExecutor& executor);
    ~CommandThread();

    void start();
    void stop();
    // One pass over the three queues; the number of records carried out.
    int runOnce();

private:
    void loop();
    bool pause(int ms);  // false when stopping

    ClientManager& m_manager;
    CommandExecutor& m_executor;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace gv::link
