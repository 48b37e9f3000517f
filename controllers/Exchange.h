#pragma once

#include "controllers/ExchangeResult.h"
#include "controllers/Frame.h"
#include "controllers/ReceptionMachine.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace gv {
class IClock;
}

namespace gv::proto {

// One controller link as an exchange sees it (serial port, TCP stream or a
// test double). Calls come from the thread running the exchange.
class IFrameLink {
public:
    virtual ~IFrameLink() = default;
    // The serial port is open, or the unit is networked.
    virtual bool available() = 0;
    virtual void clearReceive() = 0;
    virtual bool send(const QByteArray& frame) = 0;
    // After a send: false when the link already knows that no reply data came
    // (a TCP connection that reported none); the attempt then counts as failed.
    virtual bool replyPossible() { return true; }
    // Up to max bytes received so far; empty when none.
    virtual QByteArray read(qsizetype max) = 0;
};

struct ExchangeRequest {
    std::uint8_t headerByte = 0x81;
    int unit = 0;
    QByteArray command;  // two characters
    QByteArray data;
    std::uint8_t sendSeed = DefaultSendSeed;
    std::uint8_t replySeed = DefaultReplySeed;
    bool retry = false;
    LinkKind link = LinkKind::Serial;
    // When set, a valid reply for which it returns false answers an earlier
    // request that came late: it is skipped and reception goes on.
    std::function<bool(QByteArrayView reply)> answers;
};

struct ExchangeOutcome {
    ExchangeResult result = ExchangeResult::NoReply;
    QByteArray reply;  // with Valid: from the STX, without the checksum byte
};

// Two attempts when retry is asked for and the command is not "M0", else one.
int attemptCount(QByteArrayView command, bool retry);

// Runs one exchange: sends the request, receives in ticks of 25 ms (at most
// 100 bytes a tick), retries by the rule above. `wait` is called between ticks
// with the milliseconds to pause (a real sleep in the poll thread, a fake
// clock's advance in tests).
ExchangeOutcome runExchange(const ExchangeRequest& request, IFrameLink& link, const IClock& clock,
                            const std::function<void(int ms)>& wait);

// The serial bus's port is closed and reopened before every 21st exchange.
class SerialReopenCounter {
public:
    static constexpr int start = 20;
    static constexpr int ReopenPauseMs = 1000;
    // Counts one exchange; true when the port must be reopened (then pause
    // ReopenPauseMs before sending).
    bool beforeExchange()
    {
        if (m_count == 0) {
            m_count = start;
            return true;
        }
        --m_count;
        return false;
    }

private:
    int m_count = start;
};

}  // namespace gv::proto
