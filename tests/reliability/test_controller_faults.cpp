// Controllers that answer late, not at all, or drown in garbage, and a
// simulator that goes away and comes back: the poll loop reports the unit
// down and up again and every event a unit handed out arrives once, in order.
#include "ControllerChecks.h"

#include "link/proto/UdpSocket.h"

#include <QRandomGenerator>

#include <chrono>
#include <thread>

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

// Garbage datagrams from one address (random bytes, frames for other units,
// frames with bad checksums) arrive at the server's datagram port while it
// polls two datagram units.
TEST(ControllerGarbage, DatagramFloodDoesNotCorruptOrLoseEvents)
{
    CommHarness h;
    h.add(1, 8, QStringLiteral("1"), Link::Udp);
    h.add(1, 9, QStringLiteral("4"), Link::Udp);
    h.build();
    constexpr int events = 90;
    ASSERT_EQ(h.sim->execute(QStringLiteral("traffic 1 * max %1").arg(events)), u"traffic on 2 units");
    const int port = h.comm->datagramLocalPort();
    ASSERT_GT(port, 0);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        link::UdpSocket s;
        if (!s.bind(QStringLiteral("127.0.0.1"), 0))
            return;
        auto* rng = QRandomGenerator::global();
        const QByteArray shapes[] = {"\x02" "08M0123456\x03", "\x02" "09M0000012ZZ\x03", "\x02\x02\x02", "\x03\x03"};
        while (!stop.load()) {
            QByteArray junk(int(rng->bounded(1, 300)), '\0');
            for (char& c : junk)
                c = char(rng->bounded(256));
            const QByteArray& shape = shapes[rng->bounded(4)];
            s.sendTo(rng->bounded(2) ? junk : shape + junk.left(int(rng->bounded(20))), QStringLiteral("127.0.0.1"),
                     quint16(port));
            ++sent;
        }
    });
    // Poll only once the flood is under way, so every pass meets it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sent.load() <= 1000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    std::vector<model::TTransRecord> all;
    for (int pass = 0; pass < 400 && !(collected(*h.sim, 1, 8, events) && collected(*h.sim, 1, 9, events)); ++pass) {
        h.comm->runPass(1);
        auto part = h.records();
        all.insert(all.end(), part.begin(), part.end());
    }
    stop = true;
    flood.join();
    auto part = h.records();
    all.insert(all.end(), part.begin(), part.end());
    EXPECT_GT(sent.load(), 1000) << "the flood ran";
    for (int unit : {8, 9}) {
        ASSERT_TRUE(collected(*h.sim, 1, unit, events)) << "unit " << unit;
        EXPECT_EQ(cards(all, 1, unit), handedOut(*h.sim, 1, unit)) << "unit " << unit;
    }
}

// The simulator program ends and starts again on the same ports with fresh
// controllers: both network units go down, come back, and new events flow.
TEST(SimulatorGone, NetworkUnitsGoDownAndComeBackWhenItReturns)
{
    CommHarness h;
    h.add(1, 2, QStringLiteral("4"), Link::Tcp);
    h.add(1, 10, QStringLiteral("1"), Link::Udp);
    h.build();
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 1 2 01 000100")), u"ok");
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 1 10 01 000200")), u"ok");
    for (int pass = 0; pass < 3; ++pass)
        h.comm->runPass(1);
    const int tcp = h.sim->tcpPort(), udp = h.sim->udpPort();

    h.sim.reset();
    // Away long enough for the units to be reported down: only then does the
    // server ask a returning unit where to go on from. (A unit whose count
    // restarts while it is away for fewer polls is asked for its old position,
    // which confirms what it holds: that is the protocol's limit.)
    std::vector<model::TTransRecord> all;
    for (int pass = 0; pass < 40 && CommHarness::withCode(all, "SK").size() < 2; ++pass) {
        h.comm->runPass(1);
        const auto part = h.records();
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(CommHarness::withCode(all, "SK").size(), 2u) << "both units down";

    h.sim = std::make_unique<Simulator>();
    ASSERT_EQ(h.sim->execute(QStringLiteral("tcp-port %1").arg(tcp)), u"ok");
    ASSERT_EQ(h.sim->execute(QStringLiteral("udp-port %1").arg(udp)), u"ok");
    ASSERT_FALSE(h.sim->execute(QStringLiteral("add 1 2 4 tcp")).startsWith(u"error"));
    ASSERT_FALSE(h.sim->execute(QStringLiteral("add 1 10 1 udp")).startsWith(u"error"));
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 1 2 01 000101")), u"ok");
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 1 10 01 000201")), u"ok");
    std::vector<model::TTransRecord> back;
    for (int pass = 0; pass < 40 && cards(back, 1, 2).size() + cards(back, 1, 10).size() < 2; ++pass) {
        h.comm->runPass(1);
        const auto part = h.records();
        back.insert(back.end(), part.begin(), part.end());
    }
    all.insert(all.end(), back.begin(), back.end());
    EXPECT_EQ(CommHarness::withCode(back, "SL").size(), 2u) << "both units up again";

    EXPECT_EQ(cards(all, 1, 2), (std::vector<QString>{"000100", "000101"}));
    EXPECT_EQ(cards(all, 1, 10), (std::vector<QString>{"000200", "000201"}));
}

}  // namespace
