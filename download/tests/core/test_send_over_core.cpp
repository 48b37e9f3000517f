// Send-data runs through a real server core to the simulator's controllers.
#include "download/SendData.h"
#include "server/core/tests/CoreFixture.h"

#include <atomic>
#include <thread>

namespace gv::download {
namespace {

using core::test::waitFor;

// Pads the name to 12 characters (a longer name is not cut), then bus and unit as two digits each:
// "Entrance", 0, 1 gives "Entrance    0001" followed by the payload.
QString controllerLine(const QString& name, int bus, int unit, const QString& payload)
{
    return name.leftJustified(12, u' ') + QString::asprintf("%02d%02d", bus, unit) + payload;
}

class SendOverCore : public core::test::CoreFixture {
protected:
    // Runs the job on a thread of its own while this thread drains the
    // client's online buffer, as the main window does.
    SendReport send(link::ClientLink& c, const SendJob& job, SendSettings s = {})
    {
        LinkSendChannel channel(c);
        TSendData run(channel, SystemClock::instance(), s);
        SendReport report;
        std::atomic<bool> done{false};
        std::thread t([&] {
            report = run.run(job);
            done = true;
        });
        // Each poll takes the client's pending transactions so the run's answers keep arriving;
        // the limit is 120 seconds.
        const bool finished = waitFor([&] {
            taken(c);
            return done.load();
        }, 120000);
        // On timeout the run is asked to stop before the join.
        if (!finished)
            run.cancel();
        t.join();
        EXPECT_TRUE(finished);
        return report;
    }

    // What the controller kept of one command, "CMD data" a line.
    QStringList received(int bus, int unit, const QString& command)
    {
        const QString r = sim.execute(QStringLiteral("received %1 %2 %3").arg(bus).arg(unit).arg(command));
        // An empty answer gives an empty list rather than the single empty string that split()
        // would return.
        return r.isEmpty() ? QStringList() : r.split(u'\n');
    }

    link::ClientLink& loggedOn()
    {
        link::ClientLink& c = client(2);
        EXPECT_TRUE(c.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
        return c;
    }
};

// prefixed("i0", {"10000001"}) gives {"i0 10000001"}, the form received() returns.
QStringList prefixed(const QString& command, const QStringList& data)
{
    QStringList out;
    for (const QString& d : data)
        out << command + u' ' + d;
    return out;
}

TEST_F(SendOverCore, EachPatternReachesTheControllersItNames)
{
    run(config());
    link::ClientLink& c = loggedOn();

    QStringList cards;
    // Card numbers "10000001" to "10002401": six digits from 100000 + i, then "01".
    for (int i = 0; i < 25; ++i)
        cards << QString::asprintf("%06d01", 100000 + i);
    SendReport r = send(c, {SendOp::FastInstallCard, 2, 3, cards, {}});
    // All 25 reach the controller in the order given.
    EXPECT_EQ(received(2, 3, "i0"), prefixed("i0", cards));
    EXPECT_EQ(r.handedOver, 25);
    EXPECT_EQ(r.acknowledged, 25);
    EXPECT_EQ(r.failedCount(), 0);

    // Five lines for card 200001; the first four are expected under A0, D0, F0 and E0 in line
    // order, with four acknowledgements, and the fifth is not checked at the controller.
    const QStringList group = {"20000105", "2000011234", "20000120991231", "2000011", "20000103"};
    r = send(c, {SendOp::InstallCard, 2, 3, group, {}});
    EXPECT_EQ(received(2, 3, "A0"), QStringList{"A0 20000105"});
    EXPECT_EQ(received(2, 3, "D0"), QStringList{"D0 2000011234"});
    EXPECT_EQ(received(2, 3, "F0"), QStringList{"F0 20000120991231"});
    EXPECT_EQ(received(2, 3, "E0"), QStringList{"E0 2000011"});
    EXPECT_EQ(r.acknowledged, 4);

    // A controller list over the datagram and the serial controller; a line
    // naming unit 16 goes nowhere.
    const QString ts = QStringLiteral("0108001200130017000000000000");
    // The job's own bus and unit are 0 and 0; each line names its controller.
    r = send(c, {SendOp::AllTimeSet, 0, 0,
                 {controllerLine("Laboratory", 2, 3, ts), controllerLine("Entrance", 0, 1, ts),
                  controllerLine("Nowhere", 0, 16, ts)},
                 {}});
    EXPECT_EQ(received(2, 3, "20"), QStringList{"20 " + ts});
    EXPECT_EQ(received(0, 1, "20"), QStringList{"20 " + ts});
    // Two of the three lines are acknowledged and the unit 16 line is counted as skipped.
    EXPECT_EQ(r.skippedLines, 1);
    EXPECT_EQ(r.acknowledged, 2);

    // The single flag "1" arrives as command 50 with data "11".
    r = send(c, {SendOp::SecurityOn, 2, 3, {"1"}, {}});
    EXPECT_EQ(received(2, 3, "50"), QStringList{"50 11"});
    EXPECT_EQ(r.acknowledged, 1);

    // The clock goes out as "00" and sets the controller's clock.
    ASSERT_EQ(sim.execute(QStringLiteral("clock 2 3 20040309080000")), u"ok");
    // A DateTime job has no lines yet hands over one command.
    r = send(c, {SendOp::DateTime, 2, 3, {}, {}});
    EXPECT_EQ(r.handedOver, 1);
    EXPECT_TRUE(waitFor([&] {
        QDateTime clock;
        sim.withController(2, 3, [&](sim::SimController& u) { clock = u.clock(); });
        // Within five seconds of the test machine's time.
        return std::abs(clock.secsTo(QDateTime::currentDateTime())) < 5;
    }));
}

TEST_F(SendOverCore, FullQueueAnswersAreAskedAgainAndNeverCountedAsSent)
{
    auto cfg = config();
    // With room for only two queued commands, the test expects at least one full-queue refusal
    // among the 40 cards.
    cfg.commandQueueCapacity = 2;
    run(cfg);
    link::ClientLink& c = loggedOn();
    QStringList cards;
    for (int i = 0; i < 40; ++i)
        cards << QString::asprintf("%06d01", 300000 + i);
    const SendReport r = send(c, {SendOp::FastInstallCard, 2, 3, cards, {}});
    EXPECT_GT(r.refusals, 0);
    EXPECT_EQ(r.handedOver, 40);
    EXPECT_EQ(r.acknowledged, 40);
    // On failure the summary is printed with the expectation.
    EXPECT_EQ(r.failedCount(), 0) << failureSummary(r).toStdString();
    // Each card once, in order: a refused command was not queued.
    EXPECT_EQ(received(2, 3, "i0"), prefixed("i0", cards));
}

TEST_F(SendOverCore, CommandsTheControllerRefusesAreNamedAtTheEnd)
{
    run(config());
    link::ClientLink& c = loggedOn();
    // The simulator takes controller 2, 3 down, so both lines are handed over but neither is
    // accepted.
    ASSERT_EQ(sim.execute(QStringLiteral("down 2 3")), u"ok");
    SendSettings s;
    s.window = 4;
    const SendReport r = send(c, {SendOp::AccessLevel, 2, 3, {"01" + QString(32, u'1'), "02" + QString(32, u'2')}, {}}, s);
    EXPECT_EQ(r.handedOver, 2);
    // Each refused line is named by operation, bus and unit as two digits joined by a dash, and
    // the line's first two characters, here the level.
    EXPECT_EQ(r.failed, (QStringList{"Access Level 02-03 01", "Access Level 02-03 02"}));
}

}  // namespace
}  // namespace gv::download
