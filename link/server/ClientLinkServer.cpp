#include "link/server/ClientLinkServer.h"

#include <ctime>

namespace gv::link {

namespace {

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
    m_manager.setReportReadyNotifier([this] {
        if (m_manager.anyUserLoggedOn())
            notifyReportReady();
    });
}

ClientLinkServer::~ClientLinkServer()
{
    stop();
    m_manager.setReportReadyNotifier({});
}

bool ClientLinkServer::start(QString* error)
{
    if (!m_command.bind(m_config.bindAddress, m_config.commandPort)
        || !m_transactions.bind(m_config.bindAddress, m_config.transactionPort)) {
        if (error)
            *error = m_command.isOpen() ? m_transactions.errorString() : m_command.errorString();
        m_command.close();
        m_transactions.close();
        return false;
    }
    m_stop = false;
    m_commandThread = std::thread([this] { receiveLoop(m_command, LinkKind::Command); });
    m_transactionThread = std::thread([this] { receiveLoop(m_transactions, LinkKind::Transaction); });
    if (m_config.runTimer)
        m_timerThread = std::thread([this] { timerLoop(); });
    return true;
}

void ClientLinkServer::stop()
{
    if (!m_command.isOpen())
        return;
    dropAll();
    m_stop = true;
    m_cv.notify_all();
    for (std::thread* t : {&m_commandThread, &m_transactionThread, &m_timerThread})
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

bool ClientLinkServer::pause(int ms)
{
    std::unique_lock lock(m_lock);
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void ClientLinkServer::send(const Outgoing& o)
{
    if (o.link == LinkKind::Command)
        m_command.sendTo(o.bytes, o.address, m_config.clientCommandPort);
    else
        m_transactions.sendTo(o.bytes, o.address, m_config.clientTransactionPort);
}

void ClientLinkServer::receiveLoop(UdpSocket& socket, LinkKind link)
{
    std::int64_t last = threadCpuNs();
    while (!m_stop) {
        const UdpSocket::Received r = socket.receive(100);
        if (r.status != UdpSocket::Status::Data || r.size != r.bytes.size())
            continue;
        HandleResult result = link == LinkKind::Command ? m_manager.handleCommandDatagram(r.bytes, r.source)
                                                        : m_manager.handleTransactionDatagram(r.bytes, r.source);
        for (const Outgoing& o : result.out)
            send(o);
        for (const auto& work : result.after)
            work();
        const std::int64_t now = threadCpuNs();
        m_cpuNs += now - last;
        last = now;
    }
}

void ClientLinkServer::timerLoop()
{
    while (pause(1000)) {
        m_manager.tick();
        const GridRows rows = m_manager.grid();
        std::function<void(const GridRows&)> f;
        {
            std::lock_guard lock(m_lock);
            f = m_grid;
        }
        if (f)
            f(rows);
    }
}

void ClientLinkServer::dropSlot(int slot)
{
    if (const auto address = m_manager.addressInUse(slot)) {
        m_command.sendTo(QByteArray(1, DroppedByte), *address, m_config.clientCommandPort);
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
            m_command.sendTo(QByteArray(1, ReportReadyByte), *address, m_config.clientCommandPort);
        if (m_config.dropPauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_config.dropPauseMs));
    }
}

}  // namespace gv::link
