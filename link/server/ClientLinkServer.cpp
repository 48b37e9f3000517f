/*
 * Runs the server's network side on four threads. Two receive loops, one for the command socket
 * and one for the transaction socket, give each datagram to ClientManager and send its answers. A
 * timer thread sends delayed replies when they fall due and ticks the manager once a second, and a
 * worker thread runs queued long jobs one at a time. Delayed replies wait in m_delayed under
 * m_lock and wake the timer through m_cv, while jobs wait in m_jobs under m_jobLock and wake the
 * worker through m_jobCv. start binds both sockets before any thread runs, and stop joins every
 * thread before it closes the sockets.
 */
#include "link/server/ClientLinkServer.h"

#include <ctime>

namespace gv::link {

namespace {

// Caps on the worker queue and on the delayed-reply map; work past a cap is discarded, never
// waited for.
constexpr std::size_t MaxQueuedJobs = 16;
constexpr std::size_t MaxDelayedReplies = 64;

// CPU time used so far by the calling thread, in nanoseconds, from the POSIX per-thread clock;
// receiveLoop adds up the differences between calls.
std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

ClientLinkServer::ClientLinkServer(ClientManager& manager, ServerLinkConfig config)
    : m_manager(manager), m_config(std::move(config))
{
    // The manager calls back here after a populate; the destructor clears this callback again
    // after stop.
    m_manager.setReportReadyNotifier([this] { notifyReportReady(); });
}

ClientLinkServer::~ClientLinkServer()
{
    stop();
    m_manager.setReportReadyNotifier({});
}

bool ClientLinkServer::start(QString* error)
{
    // Both sockets must bind. On failure the error comes from whichever bind failed (the command
    // socket's if it is not open), and both sockets are closed so a later start begins from
    // nothing bound.
    if (!m_command.bind(m_config.bindAddress, m_config.commandPort)
        || !m_transactions.bind(m_config.bindAddress, m_config.transactionPort)) {
        if (error)
            *error = m_command.isOpen() ? m_transactions.errorString() : m_command.errorString();
        m_command.close();
        m_transactions.close();
        return false;
    }
    // m_stop is lowered before any thread starts, because every loop tests it first.
    m_stop = false;
    m_commandThread = std::thread([this] { receiveLoop(m_command, LinkKind::Command); });
    m_transactionThread = std::thread([this] { receiveLoop(m_transactions, LinkKind::Transaction); });
    m_timerThread = std::thread([this] { timerLoop(); });
    m_workerThread = std::thread([this] { workerLoop(); });
    return true;
}

void ClientLinkServer::stop()
{
    // A server that was never started, or is already stopped, has no open command socket and
    // nothing to stop.
    if (!m_command.isOpen())
        return;
    // Clients get their dropped byte while the sockets are still open.
    dropAll();
    {
        std::lock_guard lock(m_jobLock);
        m_stop = true;
        m_jobs.clear();  // work not started is dropped; a running populate ends first
    }
    // Both condition variables are woken, m_cv for the timer and m_jobCv for the worker; the
    // receive loops see m_stop within their 100 ms receive time-out.
    m_cv.notify_all();
    m_jobCv.notify_all();
    for (std::thread* t : {&m_commandThread, &m_transactionThread, &m_timerThread, &m_workerThread})
        if (t->joinable())
            t->join();
    m_command.close();
    m_transactions.close();
}

void ClientLinkServer::setGridListener(std::function<void(const GridRows&)> f)
{
    std::lock_guard lock(m_lock);
    m_grid = std::move(f);
}

std::size_t ClientLinkServer::delayedReplies() const
{
    std::lock_guard lock(m_lock);
    return m_delayed.size();
}

bool ClientLinkServer::pause(int ms)
{
    std::unique_lock lock(m_lock);
    // Returns false if stop was requested during the wait, and true once the full time has passed.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void ClientLinkServer::send(const Outgoing& o)
{
    // Replies go from the address the request arrived on (o.from) to the client's fixed port for
    // that link.
    if (o.link == LinkKind::Command)
        m_command.sendFrom(o.bytes, o.from, o.address, m_config.clientCommandPort);
    else
        m_transactions.sendFrom(o.bytes, o.from, o.address, m_config.clientTransactionPort);
}

void ClientLinkServer::receiveLoop(UdpSocket& socket, LinkKind link)
{
    std::int64_t last = threadCpuNs();
    while (!m_stop) {
        const UdpSocket::Received r = socket.receive(100);
        // Time-outs, errors, and datagrams whose real size differs from the bytes read are
        // skipped, so a truncated record is never handed to the manager.
        if (r.status != UdpSocket::Status::Data || r.size != r.bytes.size())
            continue;
        HandleResult result = link == LinkKind::Command
                                  ? m_manager.handleCommandDatagram(r.bytes, r.source, r.destination)
                                  : m_manager.handleTransactionDatagram(r.bytes, r.source);
        for (Outgoing& o : result.out) {
            // An empty from leaves the choice to this loop: the reply goes out from the address
            // the request came to.
            if (o.from.isEmpty())
                o.from = r.destination;
            // Delayed replies wait by due time for the timer thread, which is woken so that it can
            // shorten its wait if this reply falls due sooner.
            if (o.delayMs > 0) {
                {
                    std::lock_guard lock(m_lock);
                    // Past the bound a refused log-on gets no answer; the client times out.
                    if (m_delayed.size() < MaxDelayedReplies) {
                        m_delayed.emplace(std::chrono::steady_clock::now() + std::chrono::milliseconds(o.delayMs),
                                          std::move(o));
                        // The flag makes the timer's wait predicate true, so a notify that comes
                        // between its checks is not lost.
                        m_delayedAdded = true;
                    }
                }
                m_cv.notify_all();
                continue;
            }
            send(o);
        }
        // After-work runs on this receive thread once the immediate replies have been sent.
        for (const auto& work : result.after)
            work();
        if (!result.background.empty()) {
            {
                std::lock_guard lock(m_jobLock);
                // A client that floods the worker loses the work past the bound.
                for (auto& work : result.background)
                    if (m_jobs.size() < MaxQueuedJobs)
                        m_jobs.push_back(std::move(work));
            }
            // One worker takes the jobs, so they run in arrival order.
            m_jobCv.notify_one();
        }
        const std::int64_t now = threadCpuNs();
        // Each receive thread adds only its own CPU time, so m_cpuNs holds the sum for both.
        m_cpuNs += now - last;
        last = now;
    }
}

void ClientLinkServer::timerLoop()
{
    using Clock = std::chrono::steady_clock;
    // The first tick is one second after start; wake-ups for delayed replies come in between
    // ticks.
    Clock::time_point nextTick = Clock::now() + std::chrono::seconds(1);
    for (;;) {
        std::vector<Outgoing> due;
        {
            std::unique_lock lock(m_lock);
            // Sleeps until the next tick or the earliest delayed reply, whichever comes first; a
            // newly added delayed reply cuts the wait short.
            const Clock::time_point wake = m_delayed.empty() ? nextTick : std::min(nextTick, m_delayed.begin()->first);
            m_cv.wait_until(lock, wake, [this] { return m_stop.load() || m_delayedAdded; });
            m_delayedAdded = false;
            if (m_stop)
                return;
            const Clock::time_point now = Clock::now();
            // Due replies are moved out under the lock and sent after it is released, so sending
            // never holds m_lock.
            while (!m_delayed.empty() && m_delayed.begin()->first <= now) {
                due.push_back(std::move(m_delayed.begin()->second));
                m_delayed.erase(m_delayed.begin());
            }
        }
        for (const Outgoing& o : due)
            send(o);
        const Clock::time_point now = Clock::now();
        // An early wake-up, for a delayed reply or a new entry, loops back without a tick.
        if (now < nextTick)
            continue;
        // Ticks keep a one-second pace, but after a stall nextTick becomes now, so only one extra
        // tick follows at once instead of one per missed second. For example, with nextTick at 10
        // s and now at 12.3 s, the next ticks come at 12.3 s and then 13.3 s.
        nextTick = std::max(nextTick + std::chrono::seconds(1), now);
        if (!m_config.runTimer)
            continue;
        m_manager.tick();
        const GridRows rows = m_manager.grid();
        // The listener is copied under m_lock and called outside it, so setGridListener may
        // replace it at the same time.
        std::function<void(const GridRows&)> f;
        {
            std::lock_guard lock(m_lock);
            f = m_grid;
        }
        if (f)
            f(rows);
    }
}

void ClientLinkServer::workerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_jobLock);
            // The predicate is tested under m_jobLock, so a job pushed between the test and the
            // wait is not missed; a stop ends the loop even with jobs queued.
            m_jobCv.wait(lock, [this] { return m_stop.load() || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs without the lock, so the receive threads can keep queuing while it works.
        job();
    }
}

void ClientLinkServer::dropSlot(int slot)
{
    // Only a slot in use gets the dropped byte, sent from the server address its client reached;
    // the slot is reset with its S1 report either way.
    if (const auto address = m_manager.addressInUse(slot)) {
        m_command.sendFrom(QByteArray(1, DroppedByte), m_manager.serverAddress(slot), *address,
                           m_config.clientCommandPort);
        // The pause runs on the calling thread and is not cut short by stop.
        if (m_config.dropPauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_config.dropPauseMs));
    }
    m_manager.resetSlot(slot, true);
}

void ClientLinkServer::dropAll()
{
    for (int s = 1; s <= SlotCount; ++s)
        if (m_manager.addressInUse(s))
            dropSlot(s);
}

void ClientLinkServer::notifyReportReady()
{
    for (int s = 1; s <= SlotCount; ++s) {
        if (const auto address = m_manager.addressHeld(s))
            m_command.sendFrom(QByteArray(1, ReportReadyByte), m_manager.serverAddress(s), *address,
                               m_config.clientCommandPort);
        // pause returns false when stop is requested, which ends the round early; the pause also
        // follows slots that hold no address.
        if (m_config.dropPauseMs > 0 && !pause(m_config.dropPauseMs))
            return;
    }
}

}  // namespace gv::link
