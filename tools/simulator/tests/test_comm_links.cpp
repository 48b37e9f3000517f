// The communication module against the simulator over each link.
#include "CommHarness.h"

#include "controllers/DatagramWrapper.h"
#include "tools/simulator/SimFrames.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

class OverEachLink : public ::testing::TestWithParam<Link> {};

// One swipe and one other event on unit 0/3 must become two records carrying names from the rows
// and the card directory.
TEST_P(OverEachLink, EventsBecomeNamedTransactions)
{
    CommHarness h;
    h.add(0, 3, QStringLiteral("2"), GetParam(), QStringLiteral("Front"));
    model::DoorRow door;
    door.name = QStringLiteral("Lobby");
    door.bus = QStringLiteral("0");
    door.addr = QStringLiteral("3");
    door.doorNo = QStringLiteral("1");
    // Matches bus 0 unit 3 door 1; it gives the door name of both records.
    h.rows.doors.push_back(door);
    h.cards.holders[QStringLiteral("001234")] = model::CardHolder{QStringLiteral("Alice Brown"), QStringLiteral("Clerk"),
                                                                  QStringLiteral("Sales"), QStringLiteral("Day")};
    h.build();
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 0 3 05 001234")), u"ok");
    ASSERT_EQ(h.sim->execute(QStringLiteral("event 0 3 47 05")), u"ok");
    // From its initial state the unit is first asked for the maximum, which
    // gives the controller's own position; then come the events; a third
    // poll asks past them and so confirms them.
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_EQ(h.comm->runPass(0), 1);

    // Drained only after the three passes; the swipe comes first, then the other event.
    const auto all = h.records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code.str(), u"C0");
    EXPECT_EQ(all[0].description.str(), u"Valid Entry Access");
    EXPECT_EQ(all[0].controllerName.str(), u"Front");
    EXPECT_EQ(all[0].doorName.str(), u"Lobby");
    EXPECT_EQ(all[0].name.str(), u"Alice Brown");
    EXPECT_EQ(all[0].cardNo.str(), u"001234");
    // Bus and unit numbers come back as two digits with a leading zero.
    EXPECT_EQ(all[0].busNo.str(), u"00");
    EXPECT_EQ(all[0].unitNo.str(), u"03");
    EXPECT_EQ(all[1].code.str(), u"CG");
    EXPECT_EQ(all[1].description.str(), u"Door Forced Open");
    EXPECT_EQ(all[1].doorName.str(), u"Lobby");
    std::size_t left = 1;
    h.sim->withController(0, 3, [&](SimController& c) { left = c.uncollected(); });
    EXPECT_EQ(left, 0u) << "the third poll confirms both events";
    // The online buffer also received one entry per event.
    EXPECT_EQ(h.online.size(), 2u);
}

// A fault the simulator can put on one unit; name becomes part of the test name.
struct Fault {
    const char* name;
    const char* on;   // simulator command that breaks the unit
    const char* off;  // and mends it
};

class FaultOverEachLink : public ::testing::TestWithParam<std::tuple<Link, Fault>> {};

// A unit that does not answer (or answers with bad checksums) goes down with
// one "SK" after the seventh failed poll, is then tried every sixth pass, and
// comes back with one "SL" at its first good reply.
TEST_P(FaultOverEachLink, DownAfterSeventhFailureUpAtFirstGoodReply)
{
    const auto [link, fault] = GetParam();
    CommHarness h;
    h.add(0, 4, QStringLiteral("5"), link);
    h.build();
    // Broken only after build(), so the module starts with the unit up.
    ASSERT_EQ(h.sim->execute(QString::fromLatin1(fault.on)), u"ok");

    // Passes one to six each fail without bringing the unit down.
    for (int pass = 1; pass <= 6; ++pass)
        h.comm->runPass(0);
    EXPECT_TRUE(CommHarness::withCode(h.records(), "SK").empty()) << "six failures are not enough";
    h.comm->runPass(0);
    const auto seventh = h.records();
    ASSERT_EQ(CommHarness::withCode(seventh, "SK").size(), 1u);
    EXPECT_EQ(CommHarness::withCode(seventh, "SK")[0].unitNo.str(), u"04");

    // The simulator still counts the requests the down unit receives, which lets the retry rate be
    // measured.
    const std::int64_t before = h.polls(0, 4);
    for (int pass = 0; pass < 12; ++pass)
        h.comm->runPass(0);
    // Twelve passes at one try per sixth pass give two tries.
    EXPECT_EQ(h.polls(0, 4) - before, 2) << "a down unit is tried every sixth pass";
    EXPECT_TRUE(CommHarness::withCode(h.records(), "SK").empty()) << "no second SK";

    // Mended and given a swipe before the module's next try reaches it.
    ASSERT_EQ(h.sim->execute(QString::fromLatin1(fault.off)), u"ok");
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 0 4 01 000777")), u"ok");
    // Eight passes cover the next try, which comes within six passes, plus the later polls that
    // collect and confirm the event.
    for (int pass = 0; pass < 8; ++pass)
        h.comm->runPass(0);
    const auto back = h.records();
    EXPECT_EQ(CommHarness::withCode(back, "SL").size(), 1u);
    EXPECT_EQ(CommHarness::withCode(back, "C0").size(), 1u) << "the event kept while down is collected";
    // Coming back clears both counters on the unit's row.
    h.comm->withTable([](model::ControllerTable& t) {
        EXPECT_EQ(t.at(0, 4).failureCount, 0);
        EXPECT_EQ(t.at(0, 4).skipCount, 0);
    });
}

// Each fault pairs the command that breaks unit 0/4 with the one that mends it.
const Fault kFaults[] = {
    {"silent", "down 0 4", "up 0 4"},
    {"badChecksum", "badsum 0 4 -1", "badsum 0 4 0"},
};

// Test names take the link word, such as "tcp".
INSTANTIATE_TEST_SUITE_P(Links, OverEachLink, ::testing::Values(Link::Tcp, Link::Udp, Link::Serial),
                         [](const auto& i) { return std::string(linkName(i.param)); });
// Three links by two faults give six cases, named like "udp_silent".
INSTANTIATE_TEST_SUITE_P(Links, FaultOverEachLink,
                         ::testing::Combine(::testing::Values(Link::Tcp, Link::Udp, Link::Serial),
                                            ::testing::ValuesIn(kFaults)),
                         [](const auto& i) {
                             return std::string(linkName(std::get<0>(i.param))) + "_" + std::get<1>(i.param).name;
                         });

// Two of three datagram units on one bus go down; retries of the down ones must not come together
// in one pass.
TEST(CommPolling, TwoDownUnitsOnOneBusAreTriedOnePerPass)
{
    CommHarness h;
    for (int unit : {1, 2, 3})
        h.add(0, unit, QStringLiteral("2"), Link::Udp);
    h.build();
    h.sim->execute(QStringLiteral("down 0 1"));
    h.sim->execute(QStringLiteral("down 0 2"));
    // Seven failed passes bring both units down, with one SK each.
    for (int pass = 0; pass < 7; ++pass)
        h.comm->runPass(0);
    ASSERT_EQ(CommHarness::withCode(h.records(), "SK").size(), 2u);

    int tried1 = 0, tried2 = 0;
    // Over 24 passes each down unit should still get at least two tries, at most one of them per
    // pass, while the unit that is up is polled every pass.
    for (int pass = 0; pass < 24; ++pass) {
        const auto a = h.polls(0, 1), b = h.polls(0, 2), up = h.polls(0, 3);
        h.comm->runPass(0);
        const auto da = h.polls(0, 1) - a, db = h.polls(0, 2) - b;
        EXPECT_LE(da + db, 1) << "pass " << pass;
        EXPECT_EQ(h.polls(0, 3) - up, 1) << "the unit that is up is polled every pass";
        tried1 += int(da);
        tried2 += int(db);
    }
    EXPECT_GE(tried1, 2);
    EXPECT_GE(tried2, 2);
}

TEST(CommPolling, TcpReconnectsAfterTheSimulatorRestarts)
{
    CommHarness h;
    h.add(1, 2, QStringLiteral("6"), Link::Tcp);
    h.build();
    // A pass on bus 1 makes the first TCP connection, read back as socketRecord(0).
    h.comm->runPass(1);
    ASSERT_TRUE(h.comm->socketRecord(0).connected);

    // The restart drops the module's connection while an event waits in the unit.
    ASSERT_EQ(h.sim->execute(QStringLiteral("restart tcp")), u"ok");
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 1 2 00 000042")), u"ok");
    int passes = 0;
    std::vector<model::TTransRecord> got;
    // At most four passes; the event is expected within two, allowing one pass to fail on the
    // dropped connection before reconnecting.
    while (got.empty() && passes < 4) {
        h.comm->runPass(1);
        ++passes;
        got = CommHarness::withCode(h.records(), "C0");
    }
    ASSERT_EQ(got.size(), 1u) << "the event arrives over a new connection";
    EXPECT_LE(passes, 2);
    EXPECT_TRUE(h.comm->socketRecord(0).connected);
    EXPECT_EQ(h.comm->socketRecord(0).address, u"127.0.0.1");
}

TEST(CommPolling, SerialPortIsReopenedBeforeEvery21stExchange)
{
    CommHarness h;
    h.add(0, 0, QStringLiteral("1"), Link::Serial);
    h.build();
    // One open already, from build().
    ASSERT_EQ(h.comm->serialOpenCount(0), 1);
    for (int exchange = 1; exchange <= 42; ++exchange) {
        // The card number is the exchange number padded to six digits, for example 7 gives
        // "000007".
        h.sim->execute(QStringLiteral("swipe 0 0 00 %1").arg(exchange, 6, 10, QLatin1Char('0')));
        h.comm->runPass(0);
        // Exchanges 1 to 20 expect one open, 21 to 41 two, and 42 three: 21/21 = 1 and 42/21 = 2.
        const int expected = 1 + exchange / 21;
        ASSERT_EQ(h.comm->serialOpenCount(0), expected) << "after exchange " << exchange;
    }
    const auto c0 = CommHarness::withCode(h.records(), "C0");
    EXPECT_EQ(c0.size(), 42u) << "every event came, across both reopens";
    EXPECT_TRUE(CommHarness::withCode(h.records(), "SK").empty());
}

// The device of a serial bus goes away (a USB adapter pulled out) and comes
// back: the periodic reopen fails, which is told once; the unit goes down;
// each pass tries the port again; once it opens the unit comes back.
TEST(CommPolling, SerialPortThatGoesAwayIsOpenedAgainWhenItReturns)
{
    CommHarness h;
    h.add(0, 2, QStringLiteral("1"), Link::Serial);
    // Replies get a second: a poll that fails only for a loaded machine
    // would bring the unit down before its port goes away.
    proto::CommTimings timings = CommHarness::fastTimings();
    // A smaller scale than the default 50 is used here; the comment above says it gives replies a
    // second.
    timings.receptionTimeScale = 5;
    h.build(timings);
    std::vector<QString> errors;
    // Collects every message the module reports, to check the open failure is told only once.
    h.comm->setErrorHandler([&](const QString& e) { errors.push_back(e); });
    // A symbolic link in the temporary directory stands for the device; removing it makes the path
    // vanish while the simulator's own path stays.
    const QString device = h.dir.file(QStringLiteral("ttyUSB0"));
    ASSERT_TRUE(QFile::link(h.sim->serialPath(0), device));
    // Reopens bus 0 through the link, replacing the direct path opened by build().
    ASSERT_TRUE(h.comm->openSerialBusPath(0, device, 2400));
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 0 2 01 000777")), u"ok");
    std::vector<model::TTransRecord> all;
    auto pass = [&] {
        h.comm->runPass(0);
        const auto part = h.records();
        all.insert(all.end(), part.begin(), part.end());
    };
    // Every loop here is bounded and stops as soon as its condition holds.
    for (int i = 0; i < 10 && CommHarness::withCode(all, "C0").empty(); ++i)
        pass();
    ASSERT_EQ(CommHarness::withCode(all, "C0").size(), 1u);

    ASSERT_TRUE(QFile::remove(device));
    // Up to 25 passes, enough for the periodic reopen to come and fail on the missing path.
    for (int i = 0; i < 25 && h.comm->serialBusOpen(0); ++i)
        pass();
    ASSERT_FALSE(h.comm->serialBusOpen(0)) << "the periodic reopen came and failed";
    // Then up to 40 passes, until the unit's seventh failed poll records SK.
    for (int i = 0; i < 40 && CommHarness::withCode(all, "SK").empty(); ++i)
        pass();
    ASSERT_EQ(CommHarness::withCode(all, "SK").size(), 1u) << "the unit went down";
    // Six more passes each retry the port, which stays closed, and add no further message.
    for (int i = 0; i < 6; ++i)
        pass();
    EXPECT_FALSE(h.comm->serialBusOpen(0));
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Error Opening Comm Port!")}) << "told once";

    // The path returns and a second swipe waits in the unit.
    ASSERT_TRUE(QFile::link(h.sim->serialPath(0), device));
    ASSERT_EQ(h.sim->execute(QStringLiteral("swipe 0 2 01 000778")), u"ok");
    for (int i = 0; i < 30 && CommHarness::withCode(all, "C0").size() < 2; ++i)
        pass();
    EXPECT_TRUE(h.comm->serialBusOpen(0)) << "opened again on a later pass";
    EXPECT_EQ(CommHarness::withCode(all, "SL").size(), 1u) << "the unit came back";
    const auto c0 = CommHarness::withCode(all, "C0");
    ASSERT_EQ(c0.size(), 2u);
    EXPECT_EQ(c0[1].cardNo.str(), u"000778");
    EXPECT_EQ(errors.size(), 1u);
}

// Sends one datagram from a socket bound to `fromAddress`:`fromPort`
// (sharing the port like the simulator does) to the loopback port `to`.
bool sendFrom(const char* fromAddress, int fromPort, int to, const QByteArray& datagram)
{
    // SOCK_CLOEXEC keeps the descriptor out of any child process.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in from{}, dest{};
    from.sin_family = dest.sin_family = AF_INET;
    // Port 0 lets the system pick any free port for senders that do not use the unit's port.
    from.sin_port = htons(quint16(fromPort));
    dest.sin_port = htons(quint16(to));
    ::inet_pton(AF_INET, fromAddress, &from.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &dest.sin_addr);
    // Succeeds only if bind works and the whole datagram goes out; the socket is closed either
    // way.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                    ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                             reinterpret_cast<sockaddr*>(&dest), sizeof dest) == datagram.size();
    ::close(fd);
    return ok;
}

// A reply with the right counter and an event, waiting at the server's
// datagram port when it polls a silent unit, counts only when it comes from
// the unit's address and port.
TEST(CommPolling, DatagramReplyCountsOnlyFromTheUnitsAddressAndPort)
{
    // unitsPort picks the simulator's datagram port as the source; taken says whether the reply
    // should produce an event.
    struct Sender {
        const char* name;
        const char* address;
        bool unitsPort;
        bool taken;
    };
    // Only the last sender, loopback with the unit's port, matches the unit on both counts.
    const Sender senders[] = {
        {"another port of the unit's address", "127.0.0.1", false, false},
        {"the unit's port at another address", "127.0.0.2", true, false},
        {"another port at another address", "127.0.0.3", false, false},
        {"the unit itself", "127.0.0.1", true, true},
    };
    for (const Sender& from : senders) {
        SCOPED_TRACE(from.name);
        // A fresh harness per sender, so one forged reply cannot affect the next case.
        CommHarness h;
        h.add(1, 6, QStringLiteral("1"), Link::Udp);
        proto::CommTimings timings = CommHarness::fastTimings();
        timings.receptionTimeScale = 5;  // a loaded machine still answers in time
        h.build(timings);
        int counter = 0, asked = 0, max = 0;
        auto read = [&] {
            h.comm->withTable([&](model::ControllerTable& t) {
                counter = t.at(1, 6).datagramCounter;
                asked = t.at(1, 6).nextSequence;
                max = t.at(1, 6).maxSequence;
            });
        };
        // Until the unit has said where it stands (the first poll asks for the maximum).
        for (int pass = 0; pass < 20 && (read(), asked == max); ++pass)
            h.comm->runPass(1);
        // The first reply has positioned the unit, so the next sequence asked for now differs from
        // the maximum.
        ASSERT_NE(asked, max);
        ASSERT_TRUE(CommHarness::withCode(h.records(), "C0").empty());
        // With the unit down, only the forged datagram can answer the next poll.
        ASSERT_EQ(h.sim->execute(QStringLiteral("down 1 6")), u"ok");
        read();
        const QByteArray event = "20040309081530000999000001" "30";
        // Ends with the sequence after the one asked for, as four digits; for example asked 7
        // gives "0008".
        const QByteArray data = "1" + event + QByteArray::number(asked + 1).rightJustified(4, '0');
        // Wrapped with the datagram counter that follows the table's current one, so only the
        // source address and port can cause a rejection.
        const QByteArray forged = proto::wrapReply(proto::nextDatagramCounter(counter),
                                                   buildReply(6, "M0", data, 0x55), proto::ScrambleMasks{}.datagram);
        ASSERT_TRUE(sendFrom(from.address, from.unitsPort ? h.sim->udpPort() : 0, h.comm->datagramLocalPort(), forged));
        h.comm->runPass(1);

        const auto c0 = CommHarness::withCode(h.records(), "C0");
        // A rejected reply yields no event; the accepted one yields exactly one.
        ASSERT_EQ(c0.size(), from.taken ? 1u : 0u);
        if (from.taken)
            EXPECT_EQ(c0[0].cardNo.str(), u"000999");
    }
}

TEST(CommPolling, PendingCommandSlotTakesTheTcpReply)
{
    CommHarness h;
    h.add(1, 5, QStringLiteral("4"), Link::Tcp);
    h.build();
    ASSERT_TRUE(h.comm->isDefined(1, 5));
    ASSERT_TRUE(h.comm->isOnTcpStream(1, 5));
    // Handing the command over leaves no pending reply yet.
    h.comm->handOverPendingCommand(1, 5, "20", "0112345678");
    EXPECT_FALSE(h.comm->pendingReply().has_value());
    proto::ExchangeRequest req;
    req.command = "20";
    req.data = "0112345678";
    req.retry = true;
    // With retry set, a first try that times out is sent again.
    const auto out = h.comm->exchange(1, 5, req);
    ASSERT_EQ(out.result, proto::ExchangeResult::Valid);
    // Characters 3 to 5 of the reply are the command answer, and the pending slot keeps the same
    // text.
    EXPECT_EQ(out.reply.mid(3, 3), "201");
    EXPECT_EQ(h.comm->pendingReply().value_or("none"), "201");
    // On a loaded machine the first try may time out and the retry send it again.
    const QStringList received = h.sim->execute(QStringLiteral("received 1 5")).split(u'\n');
    EXPECT_FALSE(received.isEmpty());
    for (const QString& line : received)
        EXPECT_EQ(line, u"20 0112345678");
}

TEST(CommPolling, UnknownLinkKindFailsToSendAndClosedSerialIsNotOpen)
{
    CommHarness h;
    h.add(0, 7, QStringLiteral("2"), Link::Tcp);
    // Edited after add(), which would otherwise rewrite the site, so the unit's link kind is one
    // the module does not know.
    h.rows.sites[QStringLiteral("tcp")].remote = QStringLiteral("V");
    h.build();
    proto::ExchangeRequest req;
    req.command = "M0";
    req.data = "0000";
    EXPECT_EQ(h.comm->exchange(0, 7, req).result, proto::ExchangeResult::SendFailed);
    // Bus 2 unit 1 was never added.
    EXPECT_EQ(h.comm->exchange(2, 1, req).result, proto::ExchangeResult::NotOpen);
    EXPECT_FALSE(h.comm->openSerialBus(1, true, 4800, 1)) << "only 2400 and 9600 baud";
    EXPECT_FALSE(h.comm->openSerialBus(3, true, 2400, 1)) << "bus 3 has no serial port";
}

}  // namespace
