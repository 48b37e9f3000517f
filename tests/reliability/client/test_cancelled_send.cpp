// A send-data run cancelled part-way through a real server core to the
// simulator's controllers: what reached the controller is exactly what the
// run's report says it handed over, in order, and nothing else.
#include "download/SendData.h"
#include "server/core/tests/CoreFixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <iostream>
#include <thread>

namespace gv::reliability {
namespace {

using core::test::waitFor;
using download::SendOp;
using download::SendReport;
using download::SendSettings;

class CancelledSend : public core::test::CoreFixture {
protected:
    // A logged-on link whose paced hand-over pauses as the program's does,
    // only shorter (the pause is taken only by the fixed pace).
    link::ClientLink& pacedClient(int host, int queuePauseMs)
    {
        link::ClientLinkConfig c = clientConfig(host);
        c.timings.queuePauseMs = queuePauseMs;
        link::ClientLink& l = client(c);
        EXPECT_TRUE(l.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
        return l;
    }

    QStringList receivedBy(int bus, int unit, const QString& command)
    {
        const QString r = sim.execute(QStringLiteral("received %1 %2 %3").arg(bus).arg(unit).arg(command));
        return r.isEmpty() ? QStringList() : r.split(u'\n');
    }
};

TEST_F(CancelledSend, WhatReachedTheControllerIsExactlyWhatTheReportSaysWasHandedOver)
{
    run(config());
    struct Case {
        const char* name;
        bool compatiblePace;
        int cancelAfter;  // commands the controller has received when Cancel is pressed
        int bus, unit;
    };
    const Case cases[] = {
        {"paced by the server's answers, datagram unit", false, 10, 2, 3},
        {"paced by the server's answers, serial unit", false, 6, 0, 1},
        {"fixed pace (hand-over and pause)", true, 5, 2, 3},
    };
    link::ClientLink& link = pacedClient(2, 100);
    int firstCard = 400000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList cards;
        for (int i = 0; i < 100; ++i)
            cards << QString::asprintf("%06d01", firstCard + i);
        firstCard += 1000;
        const int before = int(receivedBy(c.bus, c.unit, QStringLiteral("i0")).size());

        SendSettings s;
        s.compatiblePace = c.compatiblePace;
        s.window = 4;
        download::LinkSendChannel channel(link);
        download::TSendData sendData(channel, SystemClock::instance(), s);
        SendReport report;
        std::atomic<bool> done{false};
        std::thread t([&] {
            report = sendData.run({SendOp::FastInstallCard, c.bus, c.unit, cards, {}});
            done = true;
        });
        const bool reached = waitFor([&] {
            taken(link);  // the main window drains the link meanwhile
            return int(receivedBy(c.bus, c.unit, QStringLiteral("i0")).size()) - before >= c.cancelAfter || done;
        }, 60000);
        sendData.cancel();  // "Confirm Abort This Operation ?" answered Yes
        QElapsedTimer stopping;
        stopping.start();
        EXPECT_TRUE(waitFor([&] {
            taken(link);
            return done.load();
        }, 30000));
        const qint64 stopMs = stopping.elapsed();
        t.join();
        ASSERT_TRUE(reached);
        EXPECT_TRUE(report.cancelled);
        EXPECT_GE(report.handedOver, c.cancelAfter);
        EXPECT_LT(report.handedOver, cards.size()) << "the run stopped before its end";
        EXPECT_EQ(report.failedCount(), 0) << download::failureSummary(report).toStdString();

        // The commands handed over still run. One more queued behind them
        // reaching the controller means every earlier one has had its turn.
        const qsizetype sentinels = receivedBy(c.bus, c.unit, QStringLiteral("L0")).size();
        ASSERT_EQ(link.queueControllerCommandAwaited(c.bus, c.unit, QStringLiteral("L0"), {}), link::QueueAnswer::Queued);
        ASSERT_TRUE(waitFor([&] {
            taken(link);
            return receivedBy(c.bus, c.unit, QStringLiteral("L0")).size() > sentinels;
        }, 30000));
        const QStringList got = receivedBy(c.bus, c.unit, QStringLiteral("i0")).mid(before);
        QStringList expected;
        for (int i = 0; i < report.handedOver; ++i)
            expected << QStringLiteral("i0 ") + cards[i];
        EXPECT_EQ(got, expected) << "the controller got exactly the commands reported as handed over, in order";
        EXPECT_LE(report.acknowledged, report.handedOver);
        std::cout << c.name << ": Cancel at " << c.cancelAfter << " received; the run stopped in " << stopMs
                  << " ms having handed over " << report.handedOver << " of " << cards.size() << " ("
                  << report.acknowledged << " acknowledged by then); the controller got " << got.size() << std::endl;
    }
}

}  // namespace
}  // namespace gv::reliability
