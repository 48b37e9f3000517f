#pragma once

#include "controllers/ControllerLink.h"
#include "controllers/DatagramSocket.h"
#include "controllers/SerialPort.h"
#include "controllers/TcpConnectionPool.h"

#include <QString>

namespace gv::proto {

// The link of one exchange over a bus's serial port.
class SerialBusLink final : public IControllerLink {
public:
    explicit SerialBusLink(SerialPort& port) : m_port(port) {}
    bool available() override { return m_port.isOpen(); }
    void clearReceive() override { m_port.clearInput(); }
    bool send(const QByteArray& frame) override { return m_port.write(frame); }
    QByteArray read(qsizetype max) override { return m_port.read(max); }
    void waitReadable(int ms) override { m_port.waitReadable(ms); }

private:
    SerialPort& m_port;
};

// The link of one exchange over the unit's TCP slot. The slot is connected
// when the link is made; an unconnected or unassignable slot sends nothing
// and the attempt sees no reply data.
class TcpUnitLink final : public IControllerLink {
public:
    TcpUnitLink(TcpConnectionPool& pool, int slot) : m_pool(pool), m_slot(slot) {}
    bool available() override { return true; }
    void clearReceive() override { m_pool.clearReceive(m_slot); }
    bool send(const QByteArray& frame) override;
    bool replyPossible() override { return m_replyData; }
    QByteArray read(qsizetype max) override { return m_pool.read(m_slot, max); }
    void waitReadable(int ms) override { m_pool.waitReadable(m_slot, ms); }
    bool failed() const { return m_failed; }

private:
    TcpConnectionPool& m_pool;
    const int m_slot;
    bool m_replyData = false;
    bool m_failed = false;
};

// The link of one exchange over datagrams: wraps the request with the
// unit's counter and hands on the inner frames of replies that carry it and
// come from the unit's address and remote port.
class DatagramUnitLink final : public IControllerLink {
public:
    DatagramUnitLink(DatagramSocket& socket, QString address, int remotePort, int counter, std::uint8_t mask)
        : m_socket(socket), m_address(std::move(address)), m_port(remotePort), m_counter(counter), m_mask(mask)
    {
    }
    bool available() override { return m_socket.isOpen(); }
    // Stale datagrams are not cleared: they fail the counter check.
    void clearReceive() override { m_pending.clear(); }
    bool send(const QByteArray& frame) override;
    QByteArray read(qsizetype max) override;
    void waitReadable(int ms) override;

private:
    DatagramSocket& m_socket;
    const QString m_address;
    const int m_port;
    const int m_counter;
    const std::uint8_t m_mask;
    QByteArray m_pending;
};

}  // namespace gv::proto
