#include "controllers/UnitLinks.h"

#include "controllers/DatagramWrapper.h"

namespace gv::proto {

bool TcpUnitLink::send(const QByteArray& frame)
{
    if (m_slot < 0 || !m_pool.record(m_slot).connected) {
        m_replyData = false;
        m_failed = true;
        return true;  // nothing sent; the attempt fails for want of reply data
    }
    if (!m_pool.sendOnSlot(m_slot, frame)) {
        m_failed = true;
        m_replyData = false;
        return true;
    }
    m_replyData = m_pool.record(m_slot).dataReceived;
    return true;
}

bool DatagramUnitLink::send(const QByteArray& frame)
{
    return m_socket.sendTo(m_address, m_port, wrapRequest(m_counter, frame, true, m_mask));
}

QByteArray DatagramUnitLink::read(qsizetype max)
{
    if (m_pending.isEmpty()) {
        for (ReceivedDatagram d = m_socket.take(); !d.bytes.isEmpty(); d = m_socket.take()) {
            // Only the unit itself answers: anyone else who reaches the port
            // could put events in its name.
            if (!d.from(m_address, m_port))
                continue;
            if (auto inner = unwrapReply(d.bytes, m_counter, m_mask)) {
                m_pending += *inner;
                break;
            }
        }
    }
    const QByteArray out = m_pending.left(max);
    m_pending.remove(0, out.size());
    return out;
}

void DatagramUnitLink::waitReadable(int ms)
{
    if (m_pending.isEmpty())
        m_socket.waitReadable(ms);
}

}  // namespace gv::proto
