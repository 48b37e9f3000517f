#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace gv {
class IClock;
}

namespace gv::proto {

enum class LinkKind { Serial, Tcp, Datagram };

inline constexpr int TickMs = 25;
inline constexpr int MaxBytesPerTick = 100;
// Frames longer than this cannot be replies; the bytes are dropped and the
// machine waits for the next STX.
inline constexpr int MaxReplyBytes = 1024;
// However busy the line, reception ends after this many times the longer of
// the two time-outs.
inline constexpr int OverallTimeoutFactor = 4;

struct ReceptionTimeouts {
    int initialTicks;
    int perByteTicks;
};

// 200 ticks on serial (5000 for "71" and "61"), 400 then 200 on TCP (5000 at
// first for "71" and "61"), 200 on datagrams.
ReceptionTimeouts receptionTimeouts(LinkKind link, QByteArrayView command);

// Receives one reply frame. Fed bytes as they arrive and asked to update()
// with the time read from the clock; no threads, no I/O.
//   0x00 is ignored; STX starts the frame anew; ETX ends it and checks the
//   checksum; any other byte is collected and sets the time-out back to its
//   per-byte value. Bytes outside a frame reset the time-out but are not kept;
//   an ETX outside a frame ends reception as a broken frame.
class ReceptionMachine {
public:
    enum class State { Receiving, Valid, BadChecksum, TimedOut };

    ReceptionMachine(LinkKind link, QByteArrayView command, std::uint8_t replySeed, const IClock& clock);

    // Consumes bytes up to and including an ETX; returns how many it used.
    qsizetype feed(QByteArrayView bytes);
    // Ends reception with TimedOut once the time-out has passed.
    State update();
    // After Valid: the reply was not the one waited for; receive on, with
    // the time-outs running as they were.
    void skipReply();

    State state() const { return m_state; }
    bool done() const { return m_state != State::Receiving; }
    // After Valid: the reply from its STX up to, without, the checksum byte.
    const QByteArray& reply() const { return m_reply; }

private:
    void resetDeadline(int ticks);

    const IClock& m_clock;
    const std::uint8_t m_seed;
    const ReceptionTimeouts m_timeouts;
    std::int64_t m_deadline = 0;
    std::int64_t m_hardDeadline = 0;
    State m_state = State::Receiving;
    bool m_inFrame = false;
    QByteArray m_frame;
    QByteArray m_reply;
};

}  // namespace gv::proto
