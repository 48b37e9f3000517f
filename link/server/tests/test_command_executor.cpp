/*
 * Tests the CommandExecutor against a scripted FakeCommandPort. A helper builds an executor whose
 * event sink collects each TransInput and its code, and whose wait callback adds up the requested
 * milliseconds so that no test sleeps. The helper then executes one CommandRecord for a fixed
 * user, workstation and address. The tests check the order and content of the recorded events, the
 * outcome rules for direct replies, the waits for replies that come back over TCP, and commands
 * that have no entry in the executor's table.
 */
#include "link/tests/FakeCommandPort.h"
#include "link/server/CommandExecutor.h"

#include <gtest/gtest.h>

using namespace gv::link;
using namespace gv::link::test;
namespace proto = gv::proto;

namespace {

// Holds everything one execution leaves behind: its outcome, the codes and full contents of the
// recorded events, and the total time waited in milliseconds.
struct Executed {
    CommandOutcome outcome;
    QStringList codes;
    std::vector<gv::model::TransInput> events;
    int waits = 0;
};

// The time argument defaults to 6; in the TCP cases a time of 6 adds up to 6000 ms of waits and a
// time of 0 to 60 ms.
Executed execute(FakeCommandPort& port, const char* command, const char* data, int time = 6)
{
    Executed run{};
    CommandExecutor ex(port, [&](const gv::model::TransInput& in) { run.events.push_back(in); run.codes << in.code; },
                       time, [&](int ms) { run.waits += ms; });
    // The record's 0 and 3 appear in the events as bus "00" and unit "03".
    CommandRecord c{0, 3, command, data};
    // The user, workstation and address given here reappear in the event fields checked by the
    // tests.
    run.outcome = ex.execute(c, {"Tavrin", "DESK", "10.0.0.5"});
    return run;
}

}  // namespace

TEST(CommandExecutor, PulseDoorRecordsS7ThenSentThenOutcomeWithTheDoorAsCardText)
{
    FakeCommandPort port;
    // The port answers with an echo of "O0" and the status '1'.
    port.outcome = FakeCommandPort::reply("O0", '1');
    const Executed run = execute(port, "O0", "2");
    EXPECT_EQ(run.outcome, CommandOutcome::Success);
    // Three events in this order: "S7" carries the user as its card, and the two events after it
    // carry the door.
    EXPECT_EQ(run.codes, (QStringList{"S7", "D3", "F3"}));
    EXPECT_EQ(run.events[0].card, "Tavrin");
    for (int i : {1, 2}) {
        EXPECT_EQ(run.events[std::size_t(i)].card, "2");
        EXPECT_EQ(run.events[std::size_t(i)].detail, "Tavrin");
        EXPECT_EQ(run.events[std::size_t(i)].bus, "00");
        EXPECT_EQ(run.events[std::size_t(i)].unit, "03");
        EXPECT_EQ(run.events[std::size_t(i)].ipAddress, "10.0.0.5");
        EXPECT_EQ(run.events[std::size_t(i)].workstation, "DESK");
    }
    // What is exchanged is the command code followed by its data, so "O0" with "2" becomes "O02".
    EXPECT_EQ(port.exchanged, std::vector<QByteArray>{"O02"});
}

// "A0" fails only on status '2', while "50" succeeds only on '1'; a wrong echo, a bad checksum, no
// reply or a short reply all fail. None of these cases waits, since the port is not TCP.
TEST(CommandExecutor, OutcomeRulesForDirectReplies)
{
    const struct {
        const char* command;
        const char* data;
        proto::ExchangeOutcome outcome;
        CommandOutcome expected;
    } cases[] = {
        {"A0", "123456", FakeCommandPort::reply("A0", '2'), CommandOutcome::Failure},
        {"A0", "123456", FakeCommandPort::reply("A0", '1'), CommandOutcome::Success},
        {"A0", "123456", FakeCommandPort::reply("A0", '0'), CommandOutcome::Success},
        {"50", "", FakeCommandPort::reply("50", '0'), CommandOutcome::Failure},
        {"50", "", FakeCommandPort::reply("50", '1'), CommandOutcome::Success},
        {"O0", "2", FakeCommandPort::reply("O1", '1'), CommandOutcome::Failure},  // wrong echo
        {"O0", "2", {proto::ExchangeResult::BadChecksum, {}}, CommandOutcome::Failure},
        {"O0", "2", {proto::ExchangeResult::NoReply, {}}, CommandOutcome::Failure},
        {"O0", "2", {proto::ExchangeResult::Valid, "\x02"}, CommandOutcome::Failure},  // short reply
    };
    for (const auto& c : cases) {
        FakeCommandPort port;
        port.outcome = c.outcome;
        const Executed run = execute(port, c.command, c.data);
        EXPECT_EQ(run.outcome, c.expected) << c.command << " " << c.outcome.reply.constData();
        EXPECT_EQ(run.waits, 0);
    }
}

// With a TCP port the command is handed over once, and the pending reply decides the outcome; with
// no pending reply the command fails after waiting.
TEST(CommandExecutor, TcpUnitsWaitForTheNetworkLinksReply)
{
    const struct {
        const char* command;
        int time;
        std::optional<QByteArray> pending;
        CommandOutcome expected;
        int waits;
    } cases[] = {
        {"O0", 6, QByteArray("O01"), CommandOutcome::Success, 0},
        {"O0", 6, QByteArray("O00"), CommandOutcome::Failure, 0},
        {"A0", 6, QByteArray("A00"), CommandOutcome::Success, 0},
        {"O0", 6, std::nullopt, CommandOutcome::Failure, 6000},
        {"O0", 0, std::nullopt, CommandOutcome::Failure, 60},
    };
    for (const auto& c : cases) {
        FakeCommandPort port;
        // The TCP flag makes the executor hand the command over and wait for the pending reply.
        port.tcp = true;
        port.scriptedPendingReply = c.pending;
        const Executed run = execute(port, c.command, "2", c.time);
        EXPECT_EQ(run.outcome, c.expected) << c.command << c.time;
        EXPECT_EQ(run.waits, c.waits) << c.command << c.time;
        // Each case hands the command over exactly once, whatever its outcome.
        EXPECT_EQ(port.handedOver.size(), 1u);
    }
}

// A command code with no table entry is still exchanged once and succeeds, but records no event.
TEST(CommandExecutor, CommandsOutsideTheTableExecutedWithoutEvents)
{
    FakeCommandPort port;
    port.outcome = FakeCommandPort::reply("zz", '1');
    const Executed run = execute(port, "zz", "");
    EXPECT_EQ(run.outcome, CommandOutcome::Success);
    EXPECT_TRUE(run.codes.isEmpty());
    EXPECT_EQ(port.exchanged.size(), 1u);
}
