/*
 * Table-driven GoogleTest checks for ReceptionMachine, which is fed reply bytes and polled with
 * update() while a FakeClock stands in for time. Each case builds a fresh machine for a link kind
 * and a command, then replays timed steps. It compares the final state and, for Valid, the reply,
 * which is the frame minus its last two bytes. The cases cover framing (0x00 bytes, a restart on a
 * second STX, noise before STX, overlong frames), checksum failures, and waits that depend on the
 * link and the command. Two more tests check that feed() stops at the ETX and that an endless
 * stream hits the overall limit.
 */
#include "ProtoTestSupport.h"
#include "controllers/ReceptionMachine.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gv::proto;
using gv::proto::test::hex;
using gv::proto::test::replyFrame;
using State = ReceptionMachine::State;

namespace {

const QByteArray kGood = replyFrame(3, "M0", "00123");  // 02 30 83 "M0" "00123" cs 03
// A Valid machine must hand back this text from reply(), which is kGood without its last two
// bytes.
const QByteArray kGoodText = kGood.left(kGood.size() - 2);

// One timed input. The fake clock moves on by afterMs, update() runs, and then bytes are fed.
struct Step {
    int afterMs;       // clock advance before the bytes
    QByteArray bytes;  // may be empty: only time passes
};

// One table row. A fresh machine for link and command replays steps, and the final update() must
// return expected.
struct ReceptionCase {
    const char* name;
    LinkKind link;
    const char* command;
    std::vector<Step> steps;
    State expected;
    QByteArray reply;  // with Valid
};

// Flips the lowest bit of the next-to-last byte, which is the checksum in kGood's layout. An
// otherwise intact frame must then fail with BadChecksum.
QByteArray withBadChecksum(QByteArray f)
{
    f[f.size() - 2] = char(f[f.size() - 2] ^ 0x01);
    return f;
}

// Inserts two 0x00 bytes, one after byte 0 and one after original byte 3. The reply must still
// equal kGoodText, so these bytes are dropped, not stored.
QByteArray withNulAfterStx(const QByteArray& f)
{
    return f.left(1) + '\0' + f.mid(1, 3) + '\0' + f.mid(4);
}

std::vector<ReceptionCase> cases()
{
    // Time-out cases stop 25 ms short of a limit to expect Receiving, and land on it exactly to
    // expect TimedOut. Steps add up: {4900, "x"} then {5000, {}} ends 5 s after the byte. TCP "M0"
    // waits 10 s for the first byte and 5 s after one. "71" waits 125 s except on a datagram link,
    // where 5 s ends it.
    return {
        {"whole frame", LinkKind::Serial, "M0", {{0, kGood}}, State::Valid, kGoodText},
        {"frame byte by byte over 4 s", LinkKind::Serial, "M0",
         [] {
             // Each byte waits 4000 / size ms with integer division. A 12-byte frame would step
             // 333 ms, or 3996 ms in all, so no gap nears the 5 s serial limit.
             std::vector<Step> s;
             for (char c : kGood)
                 s.push_back({4000 / int(kGood.size()), QByteArray(1, c)});
             return s;
         }(),
         State::Valid, kGoodText},
        {"0x00 inside is ignored", LinkKind::Serial, "M0", {{0, withNulAfterStx(kGood)}}, State::Valid, kGoodText},
        {"second STX restarts", LinkKind::Serial, "M0", {{0, hex("02 30 83 4d 30 39")}, {100, kGood}}, State::Valid,
         kGoodText},
        {"noise before STX is not kept", LinkKind::Serial, "M0", {{0, "xyz" + kGood}}, State::Valid, kGoodText},
        {"bad checksum", LinkKind::Serial, "M0", {{0, withBadChecksum(kGood)}}, State::BadChecksum, {}},
        {"ETX with no frame", LinkKind::Serial, "M0", {{0, hex("41 42 03")}}, State::BadChecksum, {}},
        {"STX ETX without checksum", LinkKind::Serial, "M0", {{0, hex("02 03")}}, State::BadChecksum, {}},
        {"silence: 5 s on serial", LinkKind::Serial, "M0", {{4975, {}}}, State::Receiving, {}},
        {"silence ends at 5 s", LinkKind::Serial, "M0", {{5000, {}}}, State::TimedOut, {}},
        {"a byte sets the time-out back", LinkKind::Serial, "M0", {{4900, "x"}, {4975, {}}}, State::Receiving, {}},
        {"after a byte 5 s more", LinkKind::Serial, "M0", {{4900, "x"}, {5000, {}}}, State::TimedOut, {}},
        {"STX and 0x00 do not set it back", LinkKind::Serial, "M0", {{4900, hex("02 00")}, {100, {}}},
         State::TimedOut, {}},
        {"frame after a late start", LinkKind::Serial, "M0", {{4975, kGood}}, State::Valid, kGoodText},
        {"71 waits 125 s on serial", LinkKind::Serial, "71", {{124975, {}}}, State::Receiving, {}},
        {"71 ends at 125 s", LinkKind::Serial, "71", {{125000, {}}}, State::TimedOut, {}},
        {"61 keeps 125 s per byte", LinkKind::Serial, "61", {{1000, "x"}, {124975, {}}}, State::Receiving, {}},
        {"TCP first wait 10 s", LinkKind::Tcp, "M0", {{9975, {}}}, State::Receiving, {}},
        {"TCP ends at 10 s", LinkKind::Tcp, "M0", {{10000, {}}}, State::TimedOut, {}},
        {"TCP 5 s per byte", LinkKind::Tcp, "M0", {{9000, "x"}, {5000, {}}}, State::TimedOut, {}},
        {"TCP 71 first wait 125 s", LinkKind::Tcp, "71", {{124975, {}}}, State::Receiving, {}},
        {"TCP 71 then 5 s per byte", LinkKind::Tcp, "71", {{1000, "x"}, {5000, {}}}, State::TimedOut, {}},
        {"datagram 5 s", LinkKind::Datagram, "71", {{5000, {}}}, State::TimedOut, {}},
        {"an overlong frame is dropped, the next one counts", LinkKind::Serial, "M0",
         {{0, "\x02" + QByteArray(MaxReplyBytes + 10, 'z')}, {0, kGood}}, State::Valid, kGoodText},
        {"an overlong frame's ETX is a broken frame", LinkKind::Serial, "M0",
         {{0, "\x02" + QByteArray(MaxReplyBytes + 10, 'z') + "\x03"}}, State::BadChecksum, {}},
    };
}

}  // namespace

TEST(ReceptionMachine, EveryPath)
{
    for (const ReceptionCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // A new clock and machine per case keep elapsed time and buffered bytes from leaking into
        // the next case.
        gv::test::FakeClock clock;
        ReceptionMachine rx(c.link, c.command, 0x55, clock);
        for (const Step& s : c.steps) {
            // The clock moves before update() and update() runs before the bytes, so a step that
            // crosses a limit times out before its bytes arrive.
            clock.advanceMs(s.afterMs);
            rx.update();
            rx.feed(s.bytes);
        }
        // This update() sees the time of the last step, so a trailing step with no bytes decides
        // the time-out cases.
        EXPECT_EQ(rx.update(), c.expected);
        // Replies are compared as spaced hex so a mismatch prints readable bytes.
        if (c.expected == State::Valid)
            EXPECT_EQ(rx.reply().toHex(' '), c.reply.toHex(' '));
    }
}

TEST(ReceptionMachine, StopsAtTheEtxAndLeavesTheRest)
{
    gv::test::FakeClock clock;
    ReceptionMachine rx(LinkKind::Serial, "M0", 0x55, clock);
    const QByteArray bytes = kGood + "trailing";
    // feed() returns how many bytes it took. It stops right after the ETX, and once Valid it takes
    // none.
    EXPECT_EQ(rx.feed(bytes), kGood.size());
    EXPECT_EQ(rx.state(), State::Valid);
    EXPECT_EQ(rx.feed("more"), 0);
}

TEST(ReceptionMachine, AStreamWithoutEndStopsAtTheOverallLimit)
{
    gv::test::FakeClock clock;
    ReceptionMachine rx(LinkKind::Serial, "M0", 0x55, clock);
    int ms = 0;
    // Each tick feeds a fresh STX and eight bytes, so the frame restarts before it can overflow
    // and the per-byte wait never runs out; only the overall limit can end it. The 60 s cap stops
    // the loop should it never time out.
    while (rx.update() == State::Receiving && ms < 60000) {
        rx.feed("\x02zzzzzzzz");
        clock.advanceMs(TickMs);
        ms += TickMs;
    }
    EXPECT_EQ(rx.state(), State::TimedOut);
    // ms counts the ticks passed before the update() that reports TimedOut, so it must equal the
    // overall limit exactly.
    EXPECT_EQ(ms, OverallTimeoutFactor * 200 * TickMs);
}
