// Feeds arbitrary bytes to the reception machine (in chunks, with time
// passing between them) and hands whatever it accepts, and the raw input, to
// the poll-reply decoder.
#include "common/Clock.h"
#include "controllers/PollCommand.h"
#include "controllers/ReceptionMachine.h"

#include <cstddef>
#include <cstdint>

namespace {

class StepClock final : public gv::IClock {
public:
    QDateTime now() const override { return QDateTime(QDate(2004, 3, 9), QTime(8, 0)).addMSecs(m_ms); }
    std::int64_t tickMs() const override { return m_ms; }
    std::int64_t m_ms = 0;
};

void decode(QByteArrayView bytes, std::uint8_t selector)
{
    const int unit = selector & 0x0F;
    const int digits = (selector & 0x10) ? 6 : 4;
    const gv::proto::PollReply r = gv::proto::decodePollReply(bytes, unit, digits);
    if (!r.accepted && r.error.isEmpty())
        __builtin_trap();
    if (r.events.size() > std::size_t(gv::proto::MaxEventsPerReply))
        __builtin_trap();
    for (const auto& e : r.events) {
        if (e.date.size() != 10 || e.time.size() != 8 || e.code.size() != 2)
            __builtin_trap();
    }
    if (r.nextSequence && (*r.nextSequence < 0 || *r.nextSequence > 999999))
        __builtin_trap();
    // Events follow from a number only to a reply that says where they lead.
    const std::int32_t max = digits == 6 ? 999999 : 9999;
    if (gv::proto::followsFromPoll(r, std::int32_t(selector) * 41 % (max + 1), max) && !r.events.empty() &&
        !r.nextSequence)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t selector = data[0];
    const std::uint8_t chunk = std::uint8_t(data[1] % 64 + 1);
    const QByteArrayView input(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    static const char* const commands[] = {"M0", "71", "61", "A0"};
    const auto link = static_cast<gv::proto::LinkKind>((selector >> 5) % 3);
    StepClock clock;
    gv::proto::ReceptionMachine rx(link, commands[(selector >> 6) & 3], 0x55, clock);
    qsizetype pos = 0;
    while (pos < input.size() && !rx.done()) {
        const QByteArrayView piece = input.sliced(pos, qMin<qsizetype>(chunk, input.size() - pos));
        const qsizetype used = rx.feed(piece);
        if (used < 0 || used > piece.size())
            __builtin_trap();
        pos += used;
        // Some replies are not the one waited for: reception goes on past them.
        if (rx.state() == gv::proto::ReceptionMachine::State::Valid && (selector & 0x01) && pos < input.size()) {
            decode(rx.reply(), selector);
            rx.skipReply();
        }
        clock.m_ms += (piece.size() ? std::uint8_t(piece[0]) : 1) * 10;
        rx.update();
    }
    // However the bytes came, time alone must end reception.
    clock.m_ms += std::int64_t(gv::proto::OverallTimeoutFactor) * 5000 * gv::proto::TickMs;
    if (rx.update() == gv::proto::ReceptionMachine::State::Receiving)
        __builtin_trap();
    if (rx.state() == gv::proto::ReceptionMachine::State::Valid)
        decode(rx.reply(), selector);
    decode(input, selector);
    return 0;
}
