// Frame building, reception of a full poll reply and its decoding.
#include "common/Clock.h"
#include "controllers/Frame.h"
#include "controllers/PollCommand.h"
#include "controllers/ReceptionMachine.h"

#include <benchmark/benchmark.h>

using namespace gv::proto;

namespace {

// Every tick reads zero, so no time-out can end reception while the benchmark feeds a frame.
class StillClock final : public gv::IClock {
public:
    QDateTime now() const override { return {}; }
    std::int64_t tickMs() const override { return 0; }
};

// The reply is for unit 3 (address 0x83): "M0" echo, count '9', nine 28-character events and a
// six-digit next sequence. It is closed by the XOR of every byte from the reply seed with the top
// bit set, then ETX.
QByteArray nineEventReply()
{
    QByteArray f;
    f.append('\x02').append('0').append(char(0x83)).append("M09");
    for (int i = 0; i < 9; ++i)
        f.append("20040309081530001234ABCD0530");
    f.append("000123");
    std::uint8_t x = DefaultReplySeed;
    for (char c : f)
        x ^= static_cast<std::uint8_t>(c);
    f.append(char(x | 0x80)).append('\x03');
    return f;
}

void BM_BuildPollRequest(benchmark::State& state)
{
    int seq = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildRequest(0x85, 3, "M0", pollData(seq++ % 1000000, 6), DefaultSendSeed));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPollRequest);

void BM_ReceiveNineEventReply(benchmark::State& state)
{
    const QByteArray frame = nineEventReply();
    StillClock clock;
    for (auto _ : state) {
        ReceptionMachine rx(LinkKind::Serial, "M0", DefaultReplySeed, clock);
        // Slices of at most MaxBytesPerTick are fed, as the exchange reads them per tick, until
        // the machine says it is done.
        for (qsizetype pos = 0; pos < frame.size() && !rx.done(); pos += MaxBytesPerTick)
            rx.feed(QByteArrayView(frame).sliced(pos, qMin<qsizetype>(MaxBytesPerTick, frame.size() - pos)));
        benchmark::DoNotOptimize(rx.reply());
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_ReceiveNineEventReply);

void BM_DecodeNineEventReply(benchmark::State& state)
{
    const QByteArray frame = nineEventReply();
    // The checksum and ETX are dropped, because the decoder takes the reply text from STX to the
    // end of the data.
    const QByteArray reply = frame.left(frame.size() - 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePollReply(reply, 3, 6));
    // Items here are events, nine per decoded reply.
    state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(BM_DecodeNineEventReply);

}  // namespace

BENCHMARK_MAIN();
