#pragma once

#include "link/proto/UdpSocket.h"
#include "link/server/ClientManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace gv::link {

struct ServerLinkConfig {
    QString bindAddress = QStringLiteral("0.0.0.0");
    std::uint16_t commandPort = ServerCommandPort;          // 0: any free port (tests)
    std::uint16_t transactionPort = ServerTransactionPort;  // 0: any free port (tests)
    std::uint16_t clientCommandPort = ClientCommandPort;    // where replies go
    std::uint16_t clientTransactionPort = ClientTransactionPort;
    bool runTimer = true;      // the one-second tick (tests call ClientManager::tick themselves); delayed replies go out either way
    int dropPauseMs = 1000;    // after a dropped byte, and after each report-ready byte
};

// The server's two datagram sockets, each read by its own thread with a
// receive time-out, feeding the client manager and sending what it answers
// from the address each request came to; the one-second timer thread; and a
// worker thread for long work (the populate), so the links keep answering.
class ClientLinkServer {
public:
    ClientLinkServer(ClientManager& manager, ServerLinkConfig config);
    ~ClientLinkServer();

    bool start(QString* error = nullptr);
    void stop();  // drops every slot in use first
    std::uint16_t commandPort() const { return m_command.localPort(); }
    std::uint16_t transactionPort() const { return m_transactions.localPort(); }

    // The operator disconnects a client: the dropped byte, a pause, then the slot is freed ("S1").
    void dropSlot(int slot);
    void dropAll();
    // The report-ready byte to every slot holding an address, pausing after
    // each slot (on the worker thread, after a populate).
    void notifyReportReady();

    // Called with the grid rows after every timer tick (on the timer thread).
    void setGridListener(std::function<void(const GridRows&)> f);

    // Replies waiting for their send time (refused log-ons).
    std::size_t delayedReplies() const;

    // CPU time spent by the receive threads (for benchmarks).
    std::int64_t receiveCpuNs() const { return m_cpuNs.load(); }

private:
    void receiveLoop(UdpSocket& socket, LinkKind link);
    void timerLoop();
    void workerLoop();
    void send(const Outgoing& o);
    bool pause(int ms);

    ClientManager& m_manager;
    ServerLinkConfig m_config;
    UdpSocket m_command;
    UdpSocket m_transactions;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    std::function<void(const GridRows&)> m_grid;
    // Replies to send later (refused log-ons), by due time; under m_lock.
    std::multimap<std::chrono::steady_clock::time_point, Outgoing> m_delayed;
    bool m_delayedAdded = false;
    std::thread m_commandThread;
    std::thread m_transactionThread;
    std::thread m_timerThread;
    std::thread m_workerThread;
    std::mutex m_jobLock;
    std::condition_variable m_jobCv;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<std::int64_t> m_cpuNs{0};
};

}  // namespace gv::link
