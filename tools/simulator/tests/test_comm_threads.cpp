// The poll and clock threads: start-up and shutdown records, suspension,
// and an exception inside a pass.
#include "CommHarness.h"

#include <QFile>

#include <mutex>

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

// Counts "00" requests the unit has seen, taken as clock settings; stays 0 if the callback is
// never run.
std::int64_t clockSettings(CommHarness& h, int bus, int unit)
{
    std::int64_t n = 0;
    h.sim->withController(bus, unit, [&](SimController& c) { n = c.requests("00"); });
    return n;
}

TEST(CommThreads, StartRecordsSiAndShutdownRecordsSjAfterEveryEvent)
{
    CommHarness h;
    h.add(0, 1, QStringLiteral("2"), Link::Serial);
    h.add(1, 1, QStringLiteral("5"), Link::Udp);
    h.build();
    ASSERT_TRUE(h.comm->start());
    h.comm->setPollingEnabled(true);
    h.sim->execute(QStringLiteral("swipe 0 1 00 000001"));
    h.sim->execute(QStringLiteral("swipe 1 1 00 000002"));
    // The start record plus the two swipes.
    ASSERT_TRUE(waitFor([&] { return h.queue.size() >= 3; }));
    EXPECT_TRUE(waitFor([&] { return clockSettings(h, 0, 1) >= 1 && clockSettings(h, 1, 1) >= 1; }))
        << "each clock thread sets its units' clocks once started";
    std::vector<model::TTransRecord> drained;
    // The drain callback sees SJ last, so it runs after every event and the shutdown record are
    // queued.
    h.comm->shutdown([&] { drained = h.records(); });
    ASSERT_GE(drained.size(), 4u);
    EXPECT_EQ(drained.front().code.str(), u"SI");
    EXPECT_EQ(drained.back().code.str(), u"SJ");
    EXPECT_EQ(CommHarness::withCode(drained, "C0").size(), 2u);
}

TEST(CommThreads, NoPollStartsWhileSuspended)
{
    CommHarness h;
    h.add(0, 2, QStringLiteral("2"), Link::Serial);
    h.build();
    ASSERT_TRUE(h.comm->start());
    h.comm->setPollingEnabled(true);
    // Three polls show the poll thread is running before it is suspended.
    ASSERT_TRUE(waitFor([&] { return h.polls(0, 2) >= 3; }));

    h.comm->suspendPolling();
    // Two suspends need two resumes before polling starts again.
    h.comm->suspendPolling();  // two suspenders (a download and a rebuild)
    proto::ExchangeRequest req;
    req.command = "50";
    req.data = "1";
    // Commands still run; once the first has the exchange lock, no poll is in flight.
    ASSERT_EQ(h.comm->exchange(0, 2, req).result, proto::ExchangeResult::Valid);
    // Read after the first command holds the exchange lock, so no poll can still be adding to it.
    const std::int64_t frozen = h.polls(0, 2);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(h.comm->exchange(0, 2, req).result, proto::ExchangeResult::Valid);
    h.comm->resumePolling();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(h.comm->exchange(0, 2, req).result, proto::ExchangeResult::Valid);
    // One resume of two leaves polling stopped.
    EXPECT_EQ(h.polls(0, 2), frozen) << "still suspended by the second suspender";
    h.comm->resumePolling();
    EXPECT_TRUE(waitFor([&] { return h.polls(0, 2) > frozen; }));
}

TEST(CommThreads, ExceptionInAPassIsLoggedAndPollingGoesOn)
{
    CommHarness h;
    h.add(0, 6, QStringLiteral("2"), Link::Udp);
    h.build();
    // Only the first card lookup throws.
    h.cards.throwTimes = 1;
    ASSERT_TRUE(h.comm->start());
    h.comm->setPollingEnabled(true);
    h.sim->execute(QStringLiteral("swipe 0 6 00 000555"));
    // The failed event is asked for again and built at the next pass.
    ASSERT_TRUE(waitFor([&] { return h.queue.size() >= 2; }));  // "SI" and the event
    // A second swipe shows polling went on after the exception.
    h.sim->execute(QStringLiteral("swipe 0 6 00 000556"));
    ASSERT_TRUE(waitFor([&] { return h.queue.size() >= 3; }));
    h.comm->shutdown();
    const auto all = h.records();
    const auto c0 = CommHarness::withCode(all, "C0");
    ASSERT_EQ(c0.size(), 2u);
    EXPECT_EQ(c0[0].cardNo.str(), u"000555");
    EXPECT_EQ(c0[1].cardNo.str(), u"000556");

    // The path build() set in the settings.
    QFile log(h.dir.file(QStringLiteral("ERROR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Poll Thread Exception ! card table unavailable")) << text.toStdString();
}

// An "ERROR.LOG" that cannot be written is told once, however many
// exceptions the threads go on to log.
TEST(CommThreads, UnwritableErrorLogIsToldOnce)
{
    CommHarness h;
    h.add(0, 6, QStringLiteral("2"), Link::Udp);
    std::mutex m;
    QStringList told;
    // A directory that does not exist makes every write to the log fail; the callback locks
    // because the module's threads call it.
    h.adjustSettings = [&](proto::CommSettings& s) {
        s.errorLogPath = h.dir.file(QStringLiteral("missing/ERROR.LOG"));
        s.errorLogFailed = [&](const QString& title, const QString& message) {
            std::lock_guard lock(m);
            told << title + u'|' + message;
        };
    };
    h.build();
    // Three failing lookups, each logged, while the write failure should be reported once.
    h.cards.throwTimes = 3;
    ASSERT_TRUE(h.comm->start());
    h.comm->setPollingEnabled(true);
    h.sim->execute(QStringLiteral("swipe 0 6 00 000555"));
    ASSERT_TRUE(waitFor([&] { return h.queue.size() >= 2; }));  // built once the lookups work again
    h.comm->shutdown();
    // Every planned failure happened before the event was built.
    EXPECT_EQ(h.cards.throwTimes.load(), 0);
    // Holds the lock while reading what the threads reported.
    std::lock_guard lock(m);
    EXPECT_EQ(told, QStringList{QStringLiteral("Gardova Server|MsgToFile : File I/O error. Failed to print the message to file for "
                                               "debugging !")});
}

}  // namespace
