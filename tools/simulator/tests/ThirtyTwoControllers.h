/*
 * Runs a load test in which a store thread drains the queue while the module polls thirty-two
 * simulated units, then checks what arrived against each unit's own event log. It also checks the
 * start, shutdown and down record counts, and can print a throughput line.
 */
#pragma once

#include "CommHarness.h"

#include <QElapsedTimer>

#include <ostream>

namespace gv::sim::test {

// Thirty-two controllers (sixteen on a serial bus, eight on TCP and eight on
// datagrams on a second bus) each hand out `perController` events as fast as
// the protocol allows (nine a poll). Every event must reach the store queue
// once, in order per controller.
inline void runThirtyTwoControllers(int perController, int timeoutMs, std::ostream* report)
{
    CommHarness h;
    // Bus 0 alternates models "2" and "5"; on bus 1 the TCP units 0 to 7 alternate "4" and "B" and
    // the datagram units 8 to 15 are all model "1".
    for (int u = 0; u < 16; ++u)
        h.add(0, u, u % 2 ? QStringLiteral("5") : QStringLiteral("2"), Link::Serial);
    for (int u = 0; u < 8; ++u)
        h.add(1, u, u % 2 ? QStringLiteral("B") : QStringLiteral("4"), Link::Tcp);
    for (int u = 8; u < 16; ++u)
        h.add(1, u, QStringLiteral("1"), Link::Udp);
    h.build();

    // The store side: events kept compactly per controller, other codes counted.
    std::map<std::pair<int, int>, std::vector<QString>> got;
    // Counts every record code, which gives the SI, SJ and SK checks below.
    std::map<QString, std::size_t> codes;
    std::atomic<bool> stop{false};
    std::thread store([&] {
        model::TTransRecord r;
        // The loop keeps draining after stop is set until the queue is empty, so nothing queued
        // before shutdown is lost.
        while (!stop.load() || h.queue.size() > 0) {
            if (!h.queue.take(r)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            ++codes[r.code.str()];
            // Only "C0" records are kept, as "date time card", the same text built from the
            // simulator's log below.
            if (r.code.str() == u"C0")
                got[{r.busNo.str().toInt(), r.unitNo.str().toInt()}].push_back(r.date.str() + u' ' + r.time.str() +
                                                                                 u' ' + r.cardNo.str());
        }
    });

    // The reply names 32 units, which confirms every add() reached the simulator.
    ASSERT_EQ(h.sim->execute(QStringLiteral("traffic * * max %1").arg(perController)), u"traffic on 32 units");
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(h.comm->start());
    h.comm->setPollingEnabled(true);
    // Done only when each unit has generated all its events and has none left uncollected.
    const bool done = waitFor(
        [&] {
            bool all = true;
            h.sim->forEachController([&](SimController& c) {
                all = all && c.generated() == perController && c.uncollected() == 0;
            });
            return all;
        },
        timeoutMs);
    const qint64 ms = elapsed.elapsed();
    // Read before shutdown, while the module is still running.
    const std::uint64_t exchanges = h.comm->exchangeCount();
    h.comm->shutdown();
    // Set only after shutdown, so the SJ record is queued before the store thread can stop.
    stop = true;
    store.join();
    // Asserted only after join, since destroying a joinable std::thread would terminate the
    // program.
    ASSERT_TRUE(done) << "every controller's events collected and confirmed in time";

    const std::size_t events = codes[QStringLiteral("C0")];
    std::size_t expectedTotal = 0;
    h.sim->forEachController([&](SimController& c) {
        std::vector<QString> expected;
        for (const QByteArray& t : c.log()) {
            const QString s = QString::fromLatin1(t);
            // A log entry beginning YYYYMMDDhhmmss and six more characters becomes "YYYY/MM/DD
            // hh:mm:ss" followed by those six.
            expected.push_back(s.mid(0, 4) + u'/' + s.mid(4, 2) + u'/' + s.mid(6, 2) + u' ' + s.mid(8, 2) + u':' +
                               s.mid(10, 2) + u':' + s.mid(12, 2) + u' ' + s.mid(14, 6));
        }
        expectedTotal += expected.size();
        // operator[] gives an empty list for a unit that sent nothing, so the comparison fails
        // instead of reading a missing entry.
        const auto& arrived = got[std::make_pair(c.bus(), c.unit())];
        EXPECT_EQ(arrived, expected) << "bus " << c.bus() << " unit " << c.unit();
    });
    EXPECT_EQ(events, expectedTotal);
    EXPECT_EQ(expectedTotal, std::size_t(32) * std::size_t(perController));
    // No unit went down, and exactly one start record and one shutdown record were queued.
    EXPECT_EQ(codes[QStringLiteral("SK")], 0u);
    EXPECT_EQ(codes[QStringLiteral("SI")], 1u);
    EXPECT_EQ(codes[QStringLiteral("SJ")], 1u);
    if (report) {
        *report << "32 controllers: " << events << " events in " << ms << " ms (" << (ms ? events * 1000 / ms : 0)
                << " events/s), " << exchanges << " exchanges" << std::endl;
    }
}

}  // namespace gv::sim::test
