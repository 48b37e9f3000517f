#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace gv::link {

// A blocking IPv4 datagram socket with receive time-outs, for the threads of
// both link ends. Receives from any number of threads are not supported; one
// thread receives, any thread may send.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to address:port (port 0: any free port). False with errorString() on failure.
    bool bind(const QString& address, std::uint16_t port);
    // Restricts the socket to one peer, so that an unreachable peer port is
    // reported by the next receive as an error.
    bool connectTo(const QString& address, std::uint16_t port);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    std::uint16_t localPort() const;
    QString errorString() const { return m_error; }

    bool sendTo(const QByteArray& bytes, const QString& address, std::uint16_t port);
    // The same, leaving from the local address `from` (one of this host's;
    // empty: the routing table's choice). A socket bound to every address
    // answers a client from the address the client wrote to, which is the
    // only one the client's connected socket accepts.
    bool sendFrom(const QByteArray& bytes, const QString& from, const QString& address, std::uint16_t port);
    // On a connected socket.
    bool send(const QByteArray& bytes);

    enum class Status { Data, Timeout, Error };
    struct Received {
        Status status = Status::Timeout;
        QByteArray bytes;
        qsizetype size = 0;  // the datagram's real size (bytes holds at most 2048 of them)
        QString source;      // dotted address of the sender
        QString destination; // dotted local address the datagram was sent to
    };
    Received receive(int timeoutMs);

private:
    int m_fd = -1;
    QString m_error;
};

}  // namespace gv::link
