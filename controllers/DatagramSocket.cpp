/*
 * Wraps non-blocking IPv4 UDP sockets with POSIX calls. open binds one socket per local port,
 * sendTo uses only the first socket, and take drains every socket into a bounded queue of whole
 * datagrams kept in arrival order. The queue fills only when take runs, so waitReadable returns at
 * once while queued datagrams remain. close releases every descriptor and discards the queue, and
 * the destructor calls it.
 */
#include "controllers/DatagramSocket.h"

#include "controllers/DatagramWrapper.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace gv::proto {

bool ReceivedDatagram::from(const QString& dotted, int fromPort) const
{
    in_addr a{};
    // The match is done in host order: the dotted text is parsed to network order and converted
    // with ntohl before it is compared. Text that does not parse gives false.
    return fromPort == port && ::inet_pton(AF_INET, dotted.toLatin1().constData(), &a) == 1 &&
           ntohl(a.s_addr) == address;
}

DatagramSocket::~DatagramSocket()
{
    close();
}

bool DatagramSocket::open(const std::vector<int>& localPorts, const QString& bindAddress, QString* error)
{
    // Reopening first drops the previous sockets and their queued datagrams.
    close();
    for (int port : localPorts) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // If any port fails (socket creation, address parse or bind), every socket bound so far is
        // closed, so open either binds all the ports or leaves none.
        if (fd < 0 || ::inet_pton(AF_INET, bindAddress.toLatin1().constData(), &a.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            if (error)
                *error = QStringLiteral("UDP port %1: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
            if (fd >= 0)
                ::close(fd);
            close();
            return false;
        }
        m_fds.push_back(fd);
    }
    // An empty port list binds nothing and returns false.
    return !m_fds.empty();
}

void DatagramSocket::close()
{
    for (int fd : m_fds)
        ::close(fd);
    m_fds.clear();
    m_queue.clear();
}

int DatagramSocket::localPort() const
{
    if (m_fds.empty())
        return -1;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(m_fds.front(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

bool DatagramSocket::sendTo(const QString& address, int port, const QByteArray& datagram)
{
    if (m_fds.empty())
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr) != 1)
        return false;
    return ::sendto(m_fds.front(), datagram.constData(), size_t(datagram.size()), 0,
                    reinterpret_cast<sockaddr*>(&a), sizeof a) == datagram.size();
}

void DatagramSocket::drain()
{
    char buf[2048];
    for (int fd : m_fds) {
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // With MSG_TRUNC, recvfrom returns the datagram's full length even when that is more
            // than the 2048-byte buffer, so oversize datagrams are caught by n instead of being
            // cut short. The loop ends on any negative result, including "nothing more to read".
            const ssize_t n = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0)
                break;
            // Empty datagrams and those over 500 bytes are counted in m_droppedLong and discarded.
            if (n == 0 || n > MaxDatagramBytes) {
                ++m_droppedLong;
                continue;
            }
            m_queue.push_back(ReceivedDatagram{QByteArray(buf, n), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)});
            // Past MaxQueued (256) the oldest entry is dropped, so the queue keeps the newest 256
            // datagrams.
            if (m_queue.size() > MaxQueued)
                m_queue.pop_front();
        }
    }
}

ReceivedDatagram DatagramSocket::take()
{
    drain();
    if (m_queue.empty())
        return {};
    ReceivedDatagram d = std::move(m_queue.front());
    m_queue.pop_front();
    return d;
}

void DatagramSocket::waitReadable(int ms)
{
    // With no socket open it sleeps the full time; with datagrams already queued it returns at
    // once so the caller can take them.
    if (m_fds.empty() || !m_queue.empty()) {
        if (m_fds.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    std::vector<pollfd> p;
    for (int fd : m_fds)
        p.push_back(pollfd{fd, POLLIN, 0});
    ::poll(p.data(), p.size(), ms);
}

}  // namespace gv::proto
