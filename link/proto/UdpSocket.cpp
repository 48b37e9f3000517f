/*
 * Wraps a POSIX IPv4 datagram descriptor for both link ends. bind enables IP_PKTINFO, so receive
 * can read from each datagram's control data the local address it reached and fill
 * Received::destination. sendFrom hands such an address back as the source of a reply. receive
 * waits with poll for the time-out, then reads without blocking. Every call checks m_fd first, and
 * close resets it to -1, so calls on a closed socket return false, 0 or Status::Error.
 */
#include "link/proto/UdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/uio.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gv::link {

namespace {

// Accepts only dotted IPv4 text after trimming surrounding whitespace; a host name or empty text
// makes inet_pton fail, and the caller returns false.
bool toSockaddr(const QString& address, std::uint16_t port, sockaddr_in& sa)
{
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    const QByteArray a = address.trimmed().toLatin1();
    return inet_pton(AF_INET, a.constData(), &sa.sin_addr) == 1;
}

}  // namespace

UdpSocket::~UdpSocket()
{
    close();
}

bool UdpSocket::bind(const QString& address, std::uint16_t port)
{
    // Closing first lets a second bind replace the previous socket rather than keep its descriptor
    // open.
    close();
    sockaddr_in sa{};
    if (!toSockaddr(address, port, sa)) {
        m_error = QStringLiteral("bad address %1").arg(address);
        return false;
    }
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Receives report the local address each datagram was sent to.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    // On failure the descriptor is closed, so isOpen() turns false and no half-set-up socket
    // remains.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        m_error = QStringLiteral("%1:%2: %3").arg(address).arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
        close();
        return false;
    }
    return true;
}

bool UdpSocket::connectTo(const QString& address, std::uint16_t port)
{
    sockaddr_in sa{};
    if (m_fd < 0 || !toSockaddr(address, port, sa))
        return false;
    return ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

void UdpSocket::close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        // Resetting to -1 makes later close() calls, including the destructor's, do nothing.
        m_fd = -1;
    }
}

std::uint16_t UdpSocket::localPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Returns 0 when closed or when the query fails; after bind(address, 0) it reports the port
    // the system chose.
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

bool UdpSocket::sendTo(const QByteArray& bytes, const QString& address, std::uint16_t port)
{
    sockaddr_in sa{};
    if (m_fd < 0 || !toSockaddr(address, port, sa))
        return false;
    return ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa),
                    sizeof sa) == bytes.size();
}

bool UdpSocket::sendFrom(const QByteArray& bytes, const QString& from, const QString& address, std::uint16_t port)
{
    sockaddr_in local{};
    if (from.isEmpty() || !toSockaddr(from, 0, local) || local.sin_addr.s_addr == htonl(INADDR_ANY))
        return sendTo(bytes, address, port);
    sockaddr_in sa{};
    if (m_fd < 0 || !toSockaddr(address, port, sa))
        return false;
    iovec iov{const_cast<char*>(bytes.constData()), size_t(bytes.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &sa;
    msg.msg_namelen = sizeof sa;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // ipi_spec_dst in the control message sets the source address of this one datagram only.
    info.ipi_spec_dst = local.sin_addr;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    if (::sendmsg(m_fd, &msg, MSG_NOSIGNAL) == bytes.size())
        return true;
    // The address may have gone away since the client reached it.
    return errno == EINVAL || errno == EADDRNOTAVAIL ? sendTo(bytes, address, port) : false;
}

bool UdpSocket::send(const QByteArray& bytes)
{
    if (m_fd < 0)
        return false;
    return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

UdpSocket::Received UdpSocket::receive(int timeoutMs)
{
    Received r;
    if (m_fd < 0) {
        r.status = Status::Error;
        return r;
    }
    pollfd p{m_fd, POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    // No ready descriptor means the time-out ran out; r already holds Status::Timeout.
    if (n == 0)
        return r;
    if (n < 0) {
        // An interrupted wait is reported as a time-out, so the caller simply receives again.
        r.status = errno == EINTR ? Status::Timeout : Status::Error;
        return r;
    }
    char buf[2048];
    sockaddr_in sa{};
    iovec iov{buf, sizeof buf};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = &sa;
    msg.msg_namelen = sizeof sa;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // MSG_TRUNC makes recvmsg return the datagram's real length even past the 2048-byte buffer.
    // MSG_DONTWAIT turns a readiness that has vanished into EAGAIN instead of a block.
    const ssize_t got = ::recvmsg(m_fd, &msg, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0) {
        r.status = (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? Status::Timeout : Status::Error;
        return r;
    }
    r.status = Status::Data;
    r.size = got;
    // Copies at most 2048 bytes while size keeps the real length, so callers can reject an
    // oversize datagram by size.
    r.bytes = QByteArray(buf, std::min<qsizetype>(got, qsizetype(sizeof buf)));
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text))
        r.source = QString::fromLatin1(text);
    // Several control messages may arrive; only the IP_PKTINFO one sets destination, and
    // destination stays empty when none is present.
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO)
            continue;
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        char local[INET_ADDRSTRLEN] = {};
        // The local address a reply leaves from (the header's destination for unicast).
        if (::inet_ntop(AF_INET, &info.ipi_spec_dst, local, sizeof local))
            r.destination = QString::fromLatin1(local);
    }
    return r;
}

}  // namespace gv::link
