/*
 * Drives runExchange through a scripted link and a fake clock. It checks the result, the number of
 * sends, the time waited and the reply handed back for each kind of answer. It also checks the
 * per-tick read limit, the serial reopen counter and the skipping of valid replies that the
 * request's answers predicate turns down. The wait callback advances the fake clock, so time-outs
 * pass without sleeping, and the sum of its arguments is the time the exchange waited.
 */
#include "ProtoTestSupport.h"
#include "controllers/Exchange.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <deque>

using namespace gv::proto;
using gv::proto::test::replyFrame;

namespace {

// A link whose answer to the n-th send is scripted; answers arrive at once.
class ScriptedLink final : public IFrameLink {
public:
    bool open = true;
    bool sendOk = true;
    bool replyComes = true;
    std::deque<QByteArray> answers;  // one per send; an empty one means silence
    std::vector<QByteArray> sent;
    // The count of clearReceive calls lets a test check that the receive side is cleared once per
    // exchange.
    int clears = 0;
    int reads = 0;

    bool available() override { return open; }
    void clearReceive() override
    {
        ++clears;
        m_pending.clear();
    }
    // A failed send records nothing. A successful one queues the next scripted answer, which can
    // then be read at once.
    bool send(const QByteArray& frame) override
    {
        if (!sendOk)
            return false;
        sent.push_back(frame);
        if (!answers.empty()) {
            m_pending += answers.front();
            answers.pop_front();
        }
        return true;
    }
    bool replyPossible() override { return replyComes; }
    QByteArray read(qsizetype max) override
    {
        ++reads;
        // At most max bytes go out per read and the rest stays queued, so a test can count the
        // reads a long reply takes.
        const QByteArray out = m_pending.left(max);
        m_pending.remove(0, out.size());
        return out;
    }

private:
    QByteArray m_pending;
};

// A valid reply from unit 3 echoing "A0", with data "1".
const QByteArray kOk = replyFrame(3, "A0", "1");
QByteArray bad()
{
    QByteArray f = kOk;
    // Only the checksum's lowest bit flips, and the reply check looks at that bit, so the frame
    // fails on its checksum and nothing else.
    f[f.size() - 2] = char(f[f.size() - 2] ^ 0x01);
    return f;
}

struct ExchangeCase {
    const char* name;
    const char* command;
    bool retry;
    bool open, sendOk, replyComes;
    std::vector<QByteArray> answers;
    ExchangeResult result;
    int sends;
    int elapsedMs;
};

}  // namespace

TEST(exchange, ResultsAndRetries)
{
    // "silence then good" waits one 5000 ms time-out before the second send succeeds, and "silence
    // twice" waits two. "M0" gets one send even with retry set, while "71" alone waits 125000 ms.
    // With replyPossible false, two valid answers still end as NoReply with no waiting.
    const ExchangeCase cases[] = {
        {"port closed", "A0", true, false, true, true, {kOk}, ExchangeResult::NotOpen, 0, 0},
        {"send fails", "A0", true, true, false, true, {kOk}, ExchangeResult::SendFailed, 0, 0},
        {"valid at once", "A0", true, true, true, true, {kOk}, ExchangeResult::Valid, 1, 0},
        {"bad then good", "A0", true, true, true, true, {bad(), kOk}, ExchangeResult::Valid, 2, 0},
        {"bad twice", "A0", true, true, true, true, {bad(), bad()}, ExchangeResult::BadChecksum, 2, 0},
        {"bad without retry", "A0", false, true, true, true, {bad(), kOk}, ExchangeResult::BadChecksum, 1, 0},
        {"silence then good", "A0", true, true, true, true, {{}, kOk}, ExchangeResult::Valid, 2, 5000},
        {"silence twice", "A0", true, true, true, true, {}, ExchangeResult::NoReply, 2, 10000},
        {"bad then silence", "A0", true, true, true, true, {bad()}, ExchangeResult::NoReply, 2, 5000},
        {"M0 is never retried", "M0", true, true, true, true, {}, ExchangeResult::NoReply, 1, 5000},
        {"71 waits long", "71", false, true, true, true, {}, ExchangeResult::NoReply, 1, 125000},
        {"TCP said no reply", "A0", true, true, true, false, {kOk, kOk}, ExchangeResult::NoReply, 2, 0},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        gv::test::FakeClock clock;
        ScriptedLink link;
        link.open = c.open;
        link.sendOk = c.sendOk;
        link.replyComes = c.replyComes;
        link.answers.assign(c.answers.begin(), c.answers.end());
        ExchangeRequest req;
        req.unit = 3;
        req.command = c.command;
        req.data = "001234";
        req.retry = c.retry;
        int waited = 0;
        const ExchangeOutcome out = runExchange(req, link, clock, [&](int ms) {
            waited += ms;
            clock.advanceMs(ms);
        });
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(int(link.sent.size()), c.sends);
        EXPECT_EQ(waited, c.elapsedMs);
        // A closed link is never touched. An open one is cleared once, even when the exchange
        // sends twice.
        EXPECT_EQ(link.clears, c.open ? 1 : 0);
        if (c.result == ExchangeResult::Valid)
            EXPECT_EQ(out.reply, kOk.left(kOk.size() - 2));
        else
            EXPECT_TRUE(out.reply.isEmpty());
        for (const QByteArray& f : link.sent)
            EXPECT_EQ(f, buildRequest(0x81, 3, c.command, "001234", 0xAA));
    }
}

TEST(exchange, ReadsAtMostOneHundredBytesATick)
{
    gv::test::FakeClock clock;
    ScriptedLink link;
    const QByteArray longReply = replyFrame(3, "M0", QByteArray(250, '7'));
    // 120 junk bytes come before a 257-byte frame (STX, '0', address, "M0", 250 digits, checksum,
    // ETX).
    link.answers.push_back(QByteArray(120, '\0') + longReply);
    ExchangeRequest req;
    req.unit = 3;
    req.command = "M0";
    int ticks = 0;
    const ExchangeOutcome out = runExchange(req, link, clock, [&](int ms) {
        ++ticks;
        clock.advanceMs(ms);
    });
    EXPECT_EQ(out.result, ExchangeResult::Valid);
    // 377 bytes at 100 per read take (377 + 99) / 100 = 4 reads.
    EXPECT_EQ(link.reads, int((120 + longReply.size() + 99) / 100));
    // The first read happens before any wait, so there is one tick fewer than reads: 3.
    EXPECT_EQ(ticks, link.reads - 1);
}

TEST(SerialReopenCounter, ReopensBeforeEveryTwentyFirstExchange)
{
    SerialReopenCounter counter;
    std::vector<int> reopened;
    for (int i = 1; i <= 63; ++i) {
        if (counter.beforeExchange())
            reopened.push_back(i);
    }
    // It returns true on the 21st, 42nd and 63rd calls, once every 21 exchanges.
    EXPECT_EQ(reopened, (std::vector<int>{21, 42, 63}));
}

// A valid reply that the caller does not take for the answer to its request
// (a late answer to an earlier one) is skipped: reception goes on, also into
// the bytes that came with it, until the time-out.
TEST(exchange, SkipsRepliesThatDoNotAnswerTheRequest)
{
    const QByteArray late = replyFrame(3, "M0", "00007");
    const QByteArray current = replyFrame(3, "M0", "00009");
    struct SkipCase {
        const char* name;
        QByteArray arrives;
        ExchangeResult result;
        QByteArray reply;
        int elapsedMs;
    };
    // "only a late one" still runs to the full 5000 ms time-out because the skipped reply does not
    // count. "late then a bad checksum" stops at once with BadChecksum.
    const SkipCase cases[] = {
        {"late then current in one read", late + current, ExchangeResult::Valid, current.left(current.size() - 2), 0},
        {"two late ones, then current", late + late + current, ExchangeResult::Valid,
         current.left(current.size() - 2), 0},
        {"only a late one", late, ExchangeResult::NoReply, {}, 5000},
        {"late then a bad checksum", late + bad(), ExchangeResult::BadChecksum, {}, 0},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        gv::test::FakeClock clock;
        ScriptedLink link;
        link.answers.push_back(c.arrives);
        ExchangeRequest req;
        req.unit = 3;
        req.command = "M0";
        req.data = "0009";
        std::vector<QByteArray> offered;
        // Each valid reply offered is recorded, and only a reply ending in the requested "0009" is
        // accepted: "00009" matches, "00007" does not.
        req.answers = [&](QByteArrayView r) {
            offered.emplace_back(r.toByteArray());
            return r.endsWith("0009");
        };
        int waited = 0;
        const ExchangeOutcome out = runExchange(req, link, clock, [&](int ms) {
            waited += ms;
            clock.advanceMs(ms);
        });
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.reply, c.reply);
        EXPECT_EQ(waited, c.elapsedMs);
        ASSERT_FALSE(offered.empty());
        // The late reply is always offered first, which shows it was checked and skipped rather
        // than lost.
        EXPECT_EQ(offered.front(), late.left(late.size() - 2));
    }
}
