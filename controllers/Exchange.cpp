/*
 * Runs one request/reply exchange over an IFrameLink. It builds the frame once, sends it up to
 * attemptCount times, and feeds the received bytes to a fresh ReceptionMachine on each attempt,
 * calling the caller's wait between reads. The first valid reply ends the exchange; otherwise the
 * last attempt's result is returned.
 */
#include "controllers/Exchange.h"

#include "common/Clock.h"

namespace gv::proto {

int attemptCount(QByteArrayView command, bool retry)
{
    // "M0" is never retried, even when retry is asked for.
    return retry && command != "M0" ? 2 : 1;
}

ExchangeOutcome runExchange(const ExchangeRequest& request, IFrameLink& link, const IClock& clock,
                            const std::function<void(int ms)>& wait)
{
    ExchangeOutcome out;
    if (!link.available()) {
        out.result = ExchangeResult::NotOpen;
        return out;
    }
    // Stale bytes are cleared once, before the first send; bytes left over between attempts are
    // not cleared.
    link.clearReceive();
    const QByteArray frame =
        buildRequest(request.headerByte, request.unit, request.command, request.data, request.sendSeed);
    const int attempts = attemptCount(request.command, request.retry);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!link.send(frame)) {
            out.result = ExchangeResult::SendFailed;
            out.reply.clear();
            return out;
        }
        // A link that already knows no reply came ends this attempt as NoReply without waiting,
        // and the next attempt, if any, resends.
        if (!link.replyPossible()) {
            out.result = ExchangeResult::NoReply;
            continue;
        }
        ReceptionMachine rx(request.link, request.command, request.replySeed, clock);
        for (;;) {
            // Bytes after a skipped reply's ETX may hold the reply waited for.
            QByteArray bytes = link.read(MaxBytesPerTick);
            // One read may hold several frames: feed returns how many bytes it used, and after a
            // skipped reply the remaining bytes are fed again.
            while (!bytes.isEmpty() && !rx.done()) {
                bytes.remove(0, rx.feed(bytes));
                if (rx.state() == ReceptionMachine::State::Valid && request.answers && !request.answers(rx.reply()))
                    rx.skipReply();
            }
            if (rx.done())
                break;
            wait(TickMs);
            // Any state other than Receiving after update ends the wait, and that state then
            // decides the attempt's result.
            if (rx.update() != ReceptionMachine::State::Receiving)
                break;
        }
        switch (rx.state()) {
        case ReceptionMachine::State::Valid:
            out.result = ExchangeResult::Valid;
            out.reply = rx.reply();
            return out;
        case ReceptionMachine::State::BadChecksum:
            out.result = ExchangeResult::BadChecksum;
            break;
        // Any other final state of the machine counts as NoReply.
        default:
            out.result = ExchangeResult::NoReply;
            break;
        }
    }
    return out;
}

}  // namespace gv::proto
