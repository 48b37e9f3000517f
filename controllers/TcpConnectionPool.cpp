/*
 * Keeps up to sixteen non-blocking TCP client sockets, one per controller address, in a fixed slot
 * table. connectUnit claims or reuses a slot and connects it, and sendOnSlot scrambles and sends a
 * frame and may wait for reply bytes. pump drains a socket into the slot's unscrambled byte buffer
 * while cutting STX..ETX frames for the observer. read and clearReceive consume that buffer, and a
 * closed or failed socket frees its slot so the next connectUnit reconnects.
 */
#include "controllers/TcpConnectionPool.h"

#include "controllers/Frame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace gv::proto {

TcpConnectionPool::TcpConnectionPool(TcpPoolSettings settings) : m_settings(settings) {}

TcpConnectionPool::~TcpConnectionPool()
{
    resetNetwork();
}

void TcpConnectionPool::free(Slot& s)
{
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
    // Resetting the record clears inUse and the address, and an empty address is what lets
    // connectUnit claim the slot again.
    s.rec = TSocketRecord{};
    s.buffer.clear();
    s.frame.clear();
    s.inFrame = false;
}

void TcpConnectionPool::resetNetwork()
{
    for (Slot& s : m_slots)
        free(s);
}

int TcpConnectionPool::slotOf(const QString& address) const
{
    for (int i = 0; i < SlotCount; ++i) {
        if (m_slots[i].rec.inUse && m_slots[i].rec.address == address)
            return i;
    }
    return -1;
}

bool TcpConnectionPool::open(Slot& s)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(m_settings.port));
    // Only dotted IPv4 text is accepted; a host name fails here, since inet_pton does no lookup.
    if (::inet_pton(AF_INET, s.rec.address.toLatin1().constData(), &addr.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A non-blocking connect normally reports EINPROGRESS; the outcome is collected by the poll
    // below.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // A poll time-out and a pending socket error read through SO_ERROR, such as a refused
    // connection, both count as failure.
    if (::poll(&p, 1, m_settings.connectWaitMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 ||
        err != 0) {
        ::close(fd);
        return false;
    }
    s.fd = fd;
    s.rec.connected = true;
    return true;
}

int TcpConnectionPool::connectUnit(const QString& address, bool pause)
{
    int slot = slotOf(address);
    if (slot < 0) {
        for (int i = 0; i < SlotCount && slot < 0; ++i) {
            // Takes the lowest-numbered free slot. When sixteen other addresses hold the table, -1
            // is returned before any connect is tried.
            if (!m_slots[i].rec.inUse && m_slots[i].rec.address.isEmpty())
                slot = i;
        }
        if (slot < 0)
            return -1;
        m_slots[slot].rec.inUse = true;
        m_slots[slot].rec.address = address;
    }
    Slot& s = m_slots[slot];
    if (s.fd >= 0)
        pump(slot);  // notices a connection the peer has closed
    if (s.fd < 0 || !s.rec.connected) {
        if (s.fd >= 0) {
            ::close(s.fd);
            s.fd = -1;
        }
        // inUse and the address are set again because a pump that found the peer closed has freed
        // the slot and cleared both.
        s.rec.inUse = true;
        s.rec.address = address;
        s.buffer.clear();
        if (!open(s)) {
            // A failed connection frees the slot; the next exchange tries again.
            free(s);
        }
    }
    if (pause && m_settings.pauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.pauseMs));
    return slot;
}

bool TcpConnectionPool::sendOnSlot(int slot, QByteArrayView frame, bool wait)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    Slot& s = m_slots[slot];
    if (s.fd < 0 || !s.rec.connected)
        return false;
    const QByteArray bytes = scramble(frame, m_settings.mask);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(s.fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        // A full send buffer waits up to connectWaitMs for POLLOUT and retries. Anything else,
        // including that wait running out, frees the slot.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{s.fd, POLLOUT, 0};
            if (::poll(&p, 1, m_settings.connectWaitMs) == 1)
                continue;
        }
        free(s);
        return false;
    }
    if (!wait)
        return true;
    // The flag is cleared before waiting so that only bytes arriving after this send set it;
    // received() sets it.
    s.rec.dataReceived = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.replyWaitMs);
    while (!s.rec.dataReceived && s.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{s.fd, POLLIN, 0};
        ::poll(&p, 1, int(left.count()));
        pump(slot);
    }
    // Returns true even when no reply bytes came in time; callers read dataReceived from the
    // record to tell the difference.
    return true;
}

void TcpConnectionPool::received(int slot, QByteArrayView raw)
{
    Slot& s = m_slots[slot];
    const QByteArray bytes = scramble(raw, m_settings.mask);
    s.buffer.append(bytes);
    // The oldest bytes are dropped to keep at most 8192. For example, 8000 buffered plus 500 new
    // drops the first 308.
    if (s.buffer.size() > MaxBufferedBytes)
        s.buffer.remove(0, s.buffer.size() - MaxBufferedBytes);
    s.rec.dataReceived = true;
    // The partial frame lives in s.frame between calls, so a frame split across several recv
    // chunks is still assembled.
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == Stx) {
            // A new STX discards any half-built frame.
            s.frame = QByteArray(1, c);
            s.inFrame = true;
        } else if (s.inFrame) {
            s.frame.append(c);
            if (b == Etx) {
                s.inFrame = false;
                if (m_onFrame)
                    m_onFrame(slot, s.frame);
                s.frame.clear();
            } else if (s.frame.size() > 1024) {
                s.inFrame = false;
                s.frame.clear();
            }
        }
    }
}

void TcpConnectionPool::pump(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    Slot& s = m_slots[slot];
    char chunk[2048];
    while (s.fd >= 0) {
        const ssize_t n = ::recv(s.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            received(slot, QByteArrayView(chunk, n));
            continue;
        }
        // Only "no data yet" and interruption return with the socket kept. recv returning 0 (peer
        // closed) or any other error falls through.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // Closed by the peer or failed: free the slot; the next exchange reconnects.
        const QByteArray keep = s.buffer;
        // The unread buffer is put back after free(), so bytes that arrived just before the close
        // can still be read.
        free(s);
        s.buffer = keep;
        return;
    }
}

void TcpConnectionPool::pumpAll()
{
    for (int i = 0; i < SlotCount; ++i)
        pump(i);
}

QByteArray TcpConnectionPool::read(int slot, qsizetype max)
{
    if (slot < 0 || slot >= SlotCount)
        return {};
    pump(slot);
    Slot& s = m_slots[slot];
    // left() stops at the buffer's end, so a max larger than the buffered amount returns
    // everything.
    const QByteArray out = s.buffer.left(max);
    s.buffer.remove(0, out.size());
    return out;
}

void TcpConnectionPool::waitReadable(int slot, int ms)
{
    // The socket is polled only when nothing is buffered. Buffered bytes return at once, and a
    // slot without a socket just sleeps.
    if (slot >= 0 && slot < SlotCount && m_slots[slot].fd >= 0 && m_slots[slot].buffer.isEmpty()) {
        pollfd p{m_slots[slot].fd, POLLIN, 0};
        ::poll(&p, 1, ms);
        return;
    }
    if (slot >= 0 && slot < SlotCount && !m_slots[slot].buffer.isEmpty())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TcpConnectionPool::clearReceive(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    // Pumping first also throws away bytes still waiting in the socket, not only those already
    // buffered.
    pump(slot);
    m_slots[slot].buffer.clear();
}

}  // namespace gv::proto
