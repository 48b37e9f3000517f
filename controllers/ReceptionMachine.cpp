/*
 * Picks reply time-outs for each link and command, and runs the byte-driven reply receiver. feed
 * assembles one STX..ETX frame and judges its checksum, update compares the clock with two
 * deadlines, and skipReply resumes reception after an unwanted valid reply. Deadlines are clock
 * milliseconds, computed as ticks times TickMs.
 */
#include "controllers/ReceptionMachine.h"

#include "common/Clock.h"
#include "controllers/Frame.h"

#include <algorithm>

namespace gv::proto {

ReceptionTimeouts receptionTimeouts(LinkKind link, QByteArrayView command)
{
    const bool erase = command == "71" || command == "61";
    switch (link) {
    case LinkKind::Serial:
        return erase ? ReceptionTimeouts{5000, 5000} : ReceptionTimeouts{200, 200};
    case LinkKind::Tcp:
        return erase ? ReceptionTimeouts{5000, 200} : ReceptionTimeouts{400, 200};
    case LinkKind::Datagram:
        // Datagram links leave the switch and take the 200/200 default below.
        break;
    }
    return {200, 200};
}

ReceptionMachine::ReceptionMachine(LinkKind link, QByteArrayView command, std::uint8_t replySeed,
                                   const IClock& clock)
    : m_clock(clock), m_seed(replySeed), m_timeouts(receptionTimeouts(link, command))
{
    const std::int64_t now = m_clock.tickMs();
    m_deadline = now + std::int64_t(m_timeouts.initialTicks) * TickMs;
    // The hard deadline never moves with incoming bytes. On TCP for an ordinary command, the first
    // deadline is 400 × 25 ms = 10 s, and the hard one is 4 × max(400, 200) × 25 ms = 40 s.
    m_hardDeadline = now + std::int64_t(OverallTimeoutFactor) *
                               std::max(m_timeouts.initialTicks, m_timeouts.perByteTicks) * TickMs;
}

void ReceptionMachine::resetDeadline(int ticks)
{
    m_deadline = m_clock.tickMs() + std::int64_t(ticks) * TickMs;
}

qsizetype ReceptionMachine::feed(QByteArrayView bytes)
{
    qsizetype used = 0;
    // The loop stops right after the first ETX, so the returned count tells the caller which bytes
    // remain to be fed after skipReply.
    while (used < bytes.size() && m_state == State::Receiving) {
        const auto b = static_cast<std::uint8_t>(bytes[used++]);
        if (b == 0x00)
            continue;
        if (b == Stx) {
            m_frame.clear();
            m_frame.append(char(b));
            m_inFrame = true;
            continue;
        }
        if (b == Etx) {
            // m_frame holds STX, body and checksum byte but never the ETX, so two bytes is the
            // minimum. The checksum byte is cut from the kept reply.
            if (m_inFrame && m_frame.size() >= 2 && replyChecksumValid(m_seed, m_frame)) {
                m_reply = m_frame.left(m_frame.size() - 1);
                m_state = State::Valid;
            } else {
                m_state = State::BadChecksum;
            }
            m_frame.clear();
            m_inFrame = false;
            continue;
        }
        // Only bytes other than 0x00, STX and ETX push the per-byte deadline out, and they do so
        // whether or not a frame is open.
        resetDeadline(m_timeouts.perByteTicks);
        if (!m_inFrame)
            continue;
        // An overlong frame is thrown away, and reception goes on until the next STX, an ETX or a
        // deadline.
        if (m_frame.size() >= MaxReplyBytes) {
            m_frame.clear();
            m_inFrame = false;
            continue;
        }
        m_frame.append(char(b));
    }
    return used;
}

void ReceptionMachine::skipReply()
{
    if (m_state == State::Valid) {
        // The deadlines stay as they were, so the hard deadline still bounds the whole reception,
        // skipped replies included.
        m_state = State::Receiving;
        m_reply.clear();
    }
}

ReceptionMachine::State ReceptionMachine::update()
{
    if (m_state == State::Receiving) {
        const std::int64_t now = m_clock.tickMs();
        if (now >= m_deadline || now >= m_hardDeadline)
            m_state = State::TimedOut;
    }
    return m_state;
}

}  // namespace gv::proto
