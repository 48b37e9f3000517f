// The poll loop with a journal, behind a link that answers at once: a reply
// whose events the journal cannot keep is not confirmed to the unit, and a
// new run that starts from the numbers the journal kept neither loses nor
// repeats what the run before it collected.
#include "CommHarness.h"

#include "tools/simulator/SimController.h"
#include "tools/simulator/SimFrames.h"

using namespace gv;
using namespace gv::sim;
using namespace gv::sim::test;

namespace {

class InstantLink final : public proto::IControllerLink {
public:
    explicit InstantLink(SimController& controller) : m_controller(controller) {}
    bool available() override { return true; }
    void clearReceive() override { m_arrived.clear(); }
    bool send(const QByteArray& frame) override
    {
        if (const auto request = parseRequest(QByteArrayView(frame).chopped(1)))
            if (const SimAnswer a = m_controller.handle(*request); a.reply)
                m_arrived += *a.reply;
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
    SimController& m_controller;
    QByteArray m_arrived;
};

// Keeps the queue's group as the server's journal binding does, and what it committed.
class RecordingJournal final : public proto::IPollJournal {
public:
    explicit RecordingJournal(model::TransStoreQueue& queue) : m_queue(queue) {}
    bool refuse = false;
    std::map<std::pair<int, int>, std::int32_t> kept;

    void beginReply() override { m_queue.beginGroup(); }
    void abandonReply() override { m_queue.dropGroup(); }
    bool commitReply(int bus, int unit, std::int32_t next) override
    {
        if (refuse) {
            // As a full disk would: the group ends and none of it is queued.
            m_queue.commitGroup({}, {});
            drainInto(nullptr);
            return false;
        }
        if (!m_queue.commitGroup("unit", QByteArray::number(next)))
            return false;
        kept[{bus, unit}] = next;
        return true;
    }
    void drainInto(std::vector<QString>* cards)
    {
        model::TTransRecord r;
        while (m_queue.take(r))
            if (cards && r.code.str() == u"C0")
                cards->push_back(r.cardNo.str());
    }

private:
    model::TransStoreQueue& m_queue;
};

// One server run: its own table, queue and module, polling bus 0 unit 4.
struct ServerRun {
    model::ControllerTable table;
    model::DoorTable doors;
    MemoryCards cards;
    MemoryRows rows;
    model::TransStoreQueue queue;
    proto::OnlineLineBuffer online;
    model::TransactionBuilder builder{table, doors, cards, queue, online, SystemClock::instance()};
    gv::test::TempDir dir;
    std::unique_ptr<proto::TCommSys> comm;
    RecordingJournal journal{queue};
    InstantLink link;

    explicit ServerRun(SimController& controller) : link(controller)
    {
        model::ControllerRow row;
        row.name = QStringLiteral("Kept");
        row.busNo = QStringLiteral("0");
        row.addr = QStringLiteral("4");
        row.type = QStringLiteral("2");
        row.site = QStringLiteral("Local");
        rows.controllers.push_back(row);
        proto::CommSettings s;
        s.timings = CommHarness::fastTimings();
        s.datagramLocalPorts.clear();
        s.errorLogPath = dir.file(QStringLiteral("ERROR.LOG"));
        comm = std::make_unique<proto::TCommSys>(s, table, builder);
        comm->withTable([&](model::ControllerTable& t) { model::reloadControllers(t, rows); });
        comm->setLinkOverride([this](int bus, int unit) { return bus == 0 && unit == 4 ? &link : nullptr; });
        comm->setPollJournal(&journal);
    }
};

void record(SimController& controller, int from, int to)
{
    for (int i = from; i < to; ++i)
        controller.recordEvent(1, 0x30, QString::number(i).rightJustified(6, u'0'));
}

std::vector<QString> numbered(int from, int to)
{
    std::vector<QString> v;
    for (int i = from; i < to; ++i)
        v.push_back(QString::number(i).rightJustified(6, u'0'));
    return v;
}

}  // namespace

TEST(PollJournal, EventsTheJournalCannotKeepStayInTheUnitAndComeOnceItCan)
{
    SimController controller(0, 4, 2);
    ServerRun run(controller);
    std::vector<QString> stored;
    record(controller, 0, 5);
    run.comm->runPass(0);  // the first poll asks where to go on from
    run.journal.drainInto(&stored);
    run.journal.refuse = true;
    for (int pass = 0; pass < 4; ++pass) {
        run.comm->runPass(0);
        run.journal.drainInto(&stored);
    }
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(controller.uncollected(), 5u) << "nothing was confirmed to the unit";
    run.journal.refuse = false;
    record(controller, 5, 12);
    for (int pass = 0; pass < 10 && controller.uncollected() > 0; ++pass) {
        run.comm->runPass(0);
        run.journal.drainInto(&stored);
    }
    EXPECT_EQ(controller.uncollected(), 0u);
    EXPECT_EQ(stored, numbered(0, 12)) << "each once, in order";
}

// A run is killed after a poll collected events and before the next poll
// confirmed them; the next run starts from the numbers its journal kept.
TEST(PollJournal, ARunStartingFromTheKeptNumbersTakesNothingTwice)
{
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "from the kept numbers" : "from the model's maximum");
        SimController controller(0, 4, 2);
        std::vector<QString> first, second;
        std::map<std::pair<int, int>, std::int32_t> kept;
        {
            ServerRun run(controller);
            record(controller, 0, 7);
            for (int pass = 0; pass < 3 && first.size() < 7; ++pass) {
                run.comm->runPass(0);
                run.journal.drainInto(&first);
            }
            kept = run.journal.kept;
        }
        ASSERT_EQ(first, numbered(0, 7));
        ASSERT_EQ(controller.uncollected(), 7u) << "collected, not yet confirmed";
        record(controller, 7, 10);
        ServerRun next(controller);
        if (resume)
            next.comm->setResumeSequences(kept);
        for (int pass = 0; pass < 5; ++pass) {
            next.comm->runPass(0);
            next.journal.drainInto(&second);
        }
        EXPECT_EQ(controller.uncollected(), 0u);
        if (resume)
            EXPECT_EQ(second, numbered(7, 10));
        else
            EXPECT_EQ(second, numbered(0, 10)) << "the old way: the unconfirmed ones come again";
    }
}
