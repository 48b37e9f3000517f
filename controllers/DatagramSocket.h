#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

namespace gv::proto {

// One received datagram and where it came from.
struct ReceivedDatagram {
    QByteArray bytes;
    std::uint32_t address = 0;  // IPv4, host order
    int port = 0;
    // The sender is `address` (dotted IPv4) at `port`.
    bool from(const QString& address, int port) const;
};

// The datagram link's sockets: the first local port sends (to the remote
// port at the unit's address) and receives; further local ports only
// receive. Datagrams of 1..500 bytes are kept whole in arrival order;
// longer ones are dropped. Not thread-safe: used under the exchange lock.
class DatagramSocket {
public:
    static constexpr std::size_t MaxQueued = 256;

    DatagramSocket() = default;
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    // Binds every local port (0 picks a free one) on `bindAddress`.
    bool open(const std::vector<int>& localPorts, const QString& bindAddress = QStringLiteral("0.0.0.0"),
              QString* error = nullptr);
    void close();
    bool isOpen() const { return !m_fds.empty(); }
    // The bound port of the first socket.
    int localPort() const;

    bool sendTo(const QString& address, int port, const QByteArray& datagram);
    // The oldest received datagram; empty bytes when none.
    ReceivedDatagram take();
    void waitReadable(int ms);
    std::uint64_t droppedLong() const { return m_droppedLong; }

private:
    void drain();

    std::vector<int> m_fds;
    std::deque<ReceivedDatagram> m_queue;
    std::uint64_t m_droppedLong = 0;
};

}  // namespace gv::proto
