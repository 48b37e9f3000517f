// The poll loop behind fake links. A simulated controller whose replies
// arrive a given number of polls late, on a fake clock: a late reply is never
// taken for the reply of a later poll, so every event is stored once, in
// order. A controller whose next sequence number is not a number: its event
// is stored once, from the poll after.
#include "CommHarness.h"

#include "testsupport/FakeClock.h"
#include "tools/simulator/SimController.h"
#include "tools/simulator/SimFrames.h"

#include <deque>

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

// Hands each request to the controller at once and its reply to the
// exchange `lateBy(n)` requests later (in order, as on a line or stream).
// Waiting for bytes moves the fake clock.
class LateLink final : public proto::IControllerLink {
public:
    LateLink(SimController& controller, gv::test::FakeClock& clock, std::vector<int> lateness)
        : m_controller(controller), m_clock(clock), m_lateness(std::move(lateness))
    {
    }

    bool available() override { return true; }
    void clearReceive() override { m_arrived.clear(); }
    bool send(const QByteArray& frame) override
    {
        const std::int64_t sent = m_sends++;
        // The trailing "3" after the ETX is not part of the frame.
        if (const auto request = parseRequest(QByteArrayView(frame).chopped(1))) {
            const SimAnswer a = m_controller.handle(*request);
            if (a.reply) {
                const int late = m_lateness[std::size_t(sent) % m_lateness.size()];
                m_inFlight.push_back({sent + late, *a.reply});
            }
        }
        while (!m_inFlight.empty() && m_inFlight.front().due <= sent) {
            m_arrived += m_inFlight.front().bytes;
            m_inFlight.pop_front();
        }
        return true;
    }
    QByteArray read(qsizetype max) override
    {
        const QByteArray out = m_arrived.left(max);
        m_arrived.remove(0, out.size());
        return out;
    }
    void waitReadable(int ms) override { m_clock.advanceMs(ms); }

private:
    struct Reply {
        std::int64_t due;
        QByteArray bytes;
    };
    SimController& m_controller;
    gv::test::FakeClock& m_clock;
    const std::vector<int> m_lateness;
    std::int64_t m_sends = 0;
    std::deque<Reply> m_inFlight;
    QByteArray m_arrived;
};

struct LateCase {
    const char* name;
    std::vector<int> lateness;  // per poll, repeating: how many polls later its reply comes
    bool staysUp;
};

void PrintTo(const LateCase& c, std::ostream* os)
{
    *os << c.name;
}

class LateReplies : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReplies, EveryEventIsStoredOnceInOrder)
{
    const LateCase& c = GetParam();
    gv::test::FakeClock clock;
    gv::test::TempDir dir;
    model::ControllerTable table;
    model::DoorTable doors;
    MemoryCards cards;
    MemoryRows rows;
    model::TransStoreQueue queue;
    proto::OnlineLineBuffer online;
    model::TransactionBuilder builder{table, doors, cards, queue, online, clock};
    model::ControllerRow row;
    row.name = QStringLiteral("Late");
    row.busNo = QStringLiteral("0");
    row.addr = QStringLiteral("4");
    row.type = QStringLiteral("2");
    row.site = QStringLiteral("Local");
    rows.controllers.push_back(row);

    proto::CommSettings s;
    s.timings = CommHarness::fastTimings();
    s.timings.receptionTimeScale = 1;  // the fake clock runs the time-outs
    s.datagramLocalPorts.clear();
    s.errorLogPath = dir.file(QStringLiteral("ERROR.LOG"));
    proto::TCommSys comm(s, table, builder, clock);
    comm.withTable([&](model::ControllerTable& t) { model::reloadControllers(t, rows); });

    SimController controller(0, 4, 2);
    LateLink link(controller, clock, c.lateness);
    comm.setLinkOverride([&](int bus, int unit) { return bus == 0 && unit == 4 ? &link : nullptr; });

    // Events come in bursts of different sizes, so that replies to polls of
    // one number differ from poll to poll.
    constexpr int events = 150;
    int recorded = 0;
    std::vector<model::TTransRecord> all;
    for (int pass = 0; pass < 3000; ++pass) {
        for (int n = (pass * 7) % 5; n > 0 && recorded < events; --n, ++recorded)
            controller.recordEvent(1, 0x30, QString::number(recorded).rightJustified(6, u'0'));
        comm.runPass(0);
        model::TTransRecord r;
        while (queue.take(r))
            all.push_back(r);
        if (recorded == events && controller.uncollected() == 0)
            break;
    }
    ASSERT_EQ(controller.uncollected(), 0u) << "every event was confirmed";
    // A unit that went down is up again at its next reply that follows.
    auto down = [&] {
        bool d = false;
        comm.withTable([&](model::ControllerTable& t) { d = t.at(0, 4).isDown(); });
        return d;
    };
    for (int pass = 0; pass < 200 && down(); ++pass) {
        comm.runPass(0);
        model::TTransRecord r;
        while (queue.take(r))
            all.push_back(r);
    }

    std::vector<QString> expected, stored;
    for (const QByteArray& e : controller.log())
        expected.push_back(QString::fromLatin1(e.mid(14, 6)));
    for (const model::TTransRecord& r : all) {
        if (r.code.str() == u"C0")
            stored.push_back(r.cardNo.str());
    }
    EXPECT_EQ(stored, expected);
    if (c.staysUp)
        EXPECT_TRUE(CommHarness::withCode(all, "SK").empty()) << "replies keep coming: the unit is not down";
    EXPECT_EQ(CommHarness::withCode(all, "SK").size(), CommHarness::withCode(all, "SL").size());
}

// Answers each request at once with the next scripted reply data (the
// checksum and frame made here) and keeps the data of every request.
class ScriptedLink final : public proto::IControllerLink {
public:
    ScriptedLink(int unit, std::vector<QByteArray> replies) : m_unit(unit), m_replies(std::move(replies)) {}
    std::vector<QByteArray> asked;

    bool available() override { return true; }
    void clearReceive() override { m_arrived.clear(); }
    bool send(const QByteArray& frame) override
    {
        if (const auto request = parseRequest(QByteArrayView(frame).chopped(1))) {
            asked.push_back(request->data);
            if (m_next < m_replies.size())
                m_arrived += buildReply(m_unit, "M0", m_replies[m_next++], request->replySeed);
        }
        return true;
    }
    QByteArray read(qsizetype max) override
    {
        const QByteArray out = m_arrived.left(max);
        m_arrived.remove(0, out.size());
        return out;
    }
    void waitReadable(int) override {}

private:
    const int m_unit;
    const std::vector<QByteArray> m_replies;
    std::size_t m_next = 0;
    QByteArray m_arrived;
};

// A controller that hands out an event with a next sequence number that is
// not a number, and then the same event again with a number: the first poll
// fails and keeps the number, so the event is stored once.
TEST(PollReplies, NextNumberThatIsNotANumberFailsThePollAndTheEventComesOnce)
{
    const QByteArray event = "20040309081530000321000001" "30";
    for (const char* malformed : {"00A1", "0x01", "-001", "001"}) {
        SCOPED_TRACE(malformed);
        gv::test::TempDir dir;
        model::ControllerTable table;
        model::DoorTable doors;
        MemoryCards cards;
        MemoryRows rows;
        model::TransStoreQueue queue;
        proto::OnlineLineBuffer online;
        model::TransactionBuilder builder{table, doors, cards, queue, online, SystemClock::instance()};
        model::ControllerRow row;
        row.name = QStringLiteral("Odd");
        row.busNo = QStringLiteral("0");
        row.addr = QStringLiteral("9");
        row.type = QStringLiteral("2");
        row.site = QStringLiteral("Local");
        rows.controllers.push_back(row);
        proto::CommSettings s;
        s.timings = CommHarness::fastTimings();
        s.datagramLocalPorts.clear();
        s.errorLogPath = dir.file(QStringLiteral("ERROR.LOG"));
        proto::TCommSys comm(s, table, builder);
        comm.withTable([&](model::ControllerTable& t) {
            model::reloadControllers(t, rows);
            t.at(0, 9).nextSequence = 40;
            t.at(0, 9).failureCount = 0;
        });
        ScriptedLink link(9, {"1" + event + malformed, "1" + event + "0041", "00041"});
        comm.setLinkOverride([&](int, int) { return &link; });

        for (int pass = 0; pass < 3; ++pass)
            comm.runPass(0);
        std::vector<model::TTransRecord> all;
        model::TTransRecord r;
        while (queue.take(r))
            all.push_back(r);
        EXPECT_EQ(link.asked, (std::vector<QByteArray>{"0040", "0040", "0041"})) << "the number was kept";
        const auto c0 = CommHarness::withCode(all, "C0");
        ASSERT_EQ(c0.size(), 1u);
        EXPECT_EQ(c0[0].cardNo.str(), u"000321");
        comm.withTable([](model::ControllerTable& t) { EXPECT_EQ(t.at(0, 9).failureCount, 0); });
    }
}

const LateCase kLateCases[] = {
    {"onTime", {0}, true},
    {"onePollLate", {1}, true},
    {"twoPollsLate", {2}, true},
    {"fourPollsLate", {4}, true},
    {"mixed", {0, 3, 1, 0, 2, 5, 0}, true},
    {"lateEnoughToGoDown", {12}, false},
};

INSTANTIATE_TEST_SUITE_P(Polls, LateReplies, ::testing::ValuesIn(kLateCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
