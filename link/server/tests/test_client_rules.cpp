/*
 * Checks the rules a ClientManager applies to commands before it acts on them. Each test drives
 * the manager with datagrams built by a WireClient and then reads the HandleResult parts (out,
 * after, background), the recorded events, the port's suspension count and the rebuild flags.
 * Commands that act need a user logged on in the slot. Rebuild and populate requests are checked,
 * and a refused one is answered "0" and records nothing. A populate runs only when its background
 * work runs, and the report-ready notifier fires only if a user is still logged on then. A
 * parameterised suite shows that a poll suspension belongs to the client that asked for it and is
 * released exactly once, however it ends.
 */
#include "ServerFixture.h"

using namespace gv::link;
using namespace gv::link::test;

namespace {

// Pairs a command code with the data it is sent with; an empty data field stands for a command
// that takes none.
struct Command {
    const char* code;
    QByteArray data;
};

// Commands that act on controllers or data, each with data it would act on.
const Command ActingCommands[] = {
    {"SMD", "000300O02"},
    {"SOS", {}},
    {"SOE", {}},
    {"SPT", "20040301  20040309*[]"},
    {"SCM", {}},
    {"SRC", {}},
    {"SRD", {}},
    {"SR1", "20040301200403311"},
    {"SR2", "2004/03"},
    {"SR3", {}},
    {"SR4", {}},
    {"SCD", "CDOORCS"},
    {"SCH", "A001234"},
};

// A datagram that was dropped whole leaves nothing to send, nothing to run after the reply and
// nothing for the worker.
bool nothingToDo(const HandleResult& r)
{
    return r.out.empty() && r.after.empty() && r.background.empty();
}

}  // namespace

TEST_F(ServerFixture, CommandsThatActNeedAUserLoggedOnInTheSlot)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(secure(c));
    // Secured but nobody logged on: every acting command is dropped whole.
    for (const Command& k : ActingCommands) {
        // The event count is taken before each command so that an event recorded by any single
        // command is caught.
        const std::size_t before = events.size();
        EXPECT_TRUE(nothingToDo(manager.handleCommandDatagram(c.command(k.code, k.data), c.address))) << k.code;
        EXPECT_EQ(events.size(), before) << k.code;
    }
    // The queue of slot 1 stays empty, so none of the dropped commands queued anything.
    EXPECT_EQ(manager.queued(1), 0u);
    // A zero count shows that the dropped "SOS" never suspended polling.
    EXPECT_EQ(port.suspended, 0);
    // Neither rebuild flag is set, so the dropped "SR1" and "SR2" did not reach the rebuild
    // service.
    EXPECT_FALSE(rebuild.dailyPending());
    EXPECT_FALSE(rebuild.monthlyPending());
    // Questions that change nothing are still answered.
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("SSC"), c.address)), QByteArray(64, 'N'));

    // Logged on, the same commands act; after a log-off they are dropped again.
    ASSERT_TRUE(logOn(c, "Tavrin", "Ridara"));
    for (const Command& k : ActingCommands) {
        const std::size_t before = events.size();
        const int suspended = port.suspended;
        const HandleResult r = manager.handleCommandDatagram(c.command(k.code, k.data), c.address);
        // Commands act in different ways, so any one sign counts as acting: a result to deliver, a
        // new event, or a change in the port's suspension count.
        EXPECT_TRUE(!nothingToDo(r) || events.size() > before || port.suspended != suspended) << k.code;
    }
    // After the logged-on pass, exactly one entry waits in slot 1.
    EXPECT_EQ(manager.queued(1), 1u);
    // "SLO" logs the user off, and the reply "Connected" shows that the slot stays secured.
    ASSERT_EQ(c.replyData(manager.handleCommandDatagram(c.command("SLO"), c.address)), QByteArray("Connected"));
    // The same "SMD" that queued an entry while logged on is dropped again after the log-off.
    EXPECT_TRUE(nothingToDo(manager.handleCommandDatagram(c.command("SMD", "000300O02"), c.address)));
    EXPECT_EQ(manager.queued(1), 1u);
}

TEST_F(ServerFixture, InvalidRebuildRequestsAreRefusedAndNotRecorded)
{
    WireClient c{"10.0.0.5"};
    ASSERT_TRUE(logOn(c, "Tavrin", "Ridara"));
    // SR1 data is a start date and an end date of eight digits each, then a one-digit capture
    // mode, 17 characters in all, so the 16-character case fails on length alone; SR2 data has the
    // form year, slash, two-digit month.
    const Command invalid[] = {
        {"SR1", "20040231200403011"},  // 31 February
        {"SR1", "00000101200403011"},  // no year 0
        {"SR1", "20041301200403011"},  // month 13
        {"SR1", "2004030a200403011"},
        {"SR1", "20040301200403312"},  // capture mode 2
        {"SR1", "2004030120040331x"},
        {"SR1", "2004030120040331"},   // 16 characters
        {"SR2", "2004/13"},
        {"SR2", "2004/00"},
        {"SR2", "2004x03"},
        {"SR2", "0000/03"},
        {"SR2", "2004/3"},
    };
    // Refused requests must not add any event, and the count taken here is checked after the loop.
    const std::size_t before = events.size();
    for (const Command& k : invalid)
        EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command(k.code, k.data), c.address)), QByteArray("0"))
            << k.code << " " << k.data.constData();
    EXPECT_EQ(events.size(), before);
    EXPECT_FALSE(rebuild.dailyPending());
    EXPECT_FALSE(rebuild.monthlyPending());

    // Leap day and a valid month still go through.
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("SR1", "20040229200402290"), c.address)), QByteArray("1"));
    // Both the leap-day SR1 and the valid SR2 are answered "1".
    EXPECT_EQ(c.replyData(manager.handleCommandDatagram(c.command("SR2", "2004/02"), c.address)), QByteArray("1"));
    // Each accepted request records exactly one event, in the order sent; mid() skips the events
    // recorded before, including those from logging on.
    EXPECT_EQ(eventCodes().mid(int(before)), (QStringList{"Sq", "Sr"}));
}

TEST_F(ServerFixture, PopulateRangeIsCheckedAndThePopulateIsLeftToTheWorker)
{
    WireClient c{"10.0.0.5"};
    // The fixed date matters because a range that starts after today is refused.
    ASSERT_TRUE(logOn(c, "Tavrin", "Ridara"));  // the fake clock says 2004-03-09
    const QByteArray refused[] = {
        "00000101  20040309*[]",  // not a date
        "20040230  20040309*[]",  // 30 February
        "2004030a  20040309*[]",
        "20040301  2004030x*[]",
        "20040309  20040301*[]",  // ends before it starts
        "20040310  20040320*[]",  // starts after today
        "",
    };
    // A refused range gets an immediate "0" and schedules no work of either kind.
    for (const QByteArray& data : refused) {
        const HandleResult r = manager.handleCommandDatagram(c.command("SPT", data), c.address);
        EXPECT_EQ(c.replyData(r), QByteArray("0")) << data.constData();
        EXPECT_TRUE(r.after.empty() && r.background.empty()) << data.constData();
    }
    // A valid range (ending after today is fine: the days after it have no
    // files) is not answered and runs only on the worker.
    for (const QByteArray& data : {QByteArray("20040301  20040309*[]"), QByteArray("20040309  20040331*[]")}) {
        // A valid range gets no reply and no after-work, only a single background job.
        const HandleResult r = manager.handleCommandDatagram(c.command("SPT", data), c.address);
        EXPECT_TRUE(r.out.empty() && r.after.empty()) << data.constData();
        ASSERT_EQ(r.background.size(), 1u) << data.constData();
        // The populate happens inside the job: before the first run nothing has been populated,
        // and before the second run only the first range has been.
        EXPECT_EQ(services.populated.size(), data.startsWith("20040301") ? 0 : 1);
        // Running the job here does the populate that the background work would otherwise do
        // later.
        runWork(r);
    }
    // The services record each populate as start and end joined by a dash, in the order the jobs
    // ran.
    EXPECT_EQ(services.populated, (QStringList{"20040301-20040309", "20040309-20040331"}));
}

TEST_F(ServerFixture, ReportReadyIsToldOnlyWhileAUserIsLoggedOn)
{
    // Counts how often the manager calls the report-ready notifier.
    int told = 0;
    manager.setReportReadyNotifier([&] { ++told; });
    WireClient a{"10.0.0.1"};
    WireClient b{"10.0.0.2"};
    ASSERT_TRUE(logOn(a, "Tavrin", "Ridara"));
    // b is only secured, so the test can show that a merely connected client does not count as a
    // user to tell.
    ASSERT_TRUE(secure(b));  // connected, nobody logged on

    // Running the work at once while a is logged on gives exactly one notification.
    runWork(manager.handleCommandDatagram(a.command("SPT", "20040301  20040309*[]"), a.address));
    EXPECT_EQ(told, 1);

    // The operator logs off while the populate runs: nobody is left to tell.
    const HandleResult populate = manager.handleCommandDatagram(a.command("SPT", "20040301  20040309*[]"), a.address);
    // The log-off is handled before the held populate work runs.
    ASSERT_EQ(a.replyData(manager.handleCommandDatagram(a.command("SLO"), a.address)), QByteArray("Connected"));
    runWork(populate);
    // The populate itself still runs after the log-off.
    EXPECT_EQ(services.populated.size(), 2);
    // The count stays at 1 because no user is logged on when the work finishes, even though b is
    // still connected.
    EXPECT_EQ(told, 1);
}

// --- poll suspension ------------------------------------------------------------

namespace {

// Each way in which client a's suspension can come to an end.
enum class Ending { OperationEnd, LogOff, Disconnect, Drop, TimeOut, Limit };

// One parameter of the suite: a name used for the test name, the ending to apply, and whether that
// ending must write an error line.
struct EndingCase {
    const char* name;
    Ending ending;
    bool errorLine;
};

// Lets GoogleTest print a parameter by its name.
void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds to the server fixture a capture of every line the manager writes to its error log.
class SuspensionTest : public ServerFixture, public ::testing::WithParamInterface<EndingCase> {
protected:
    SuspensionTest()
    {
        // The error log is set in the constructor so that lines written at any point in the test
        // are captured.
        manager.setErrorLog([this](const QString& line) { errorLines << line; });
    }
    QStringList errorLines;
};

}  // namespace

TEST_P(SuspensionTest, AClientsSuspensionEndsWithThatClient)
{
    WireClient a{"10.0.0.1"};
    WireClient b{"10.0.0.2"};
    ASSERT_TRUE(logOn(a, "Tavrin", "Ridara"));
    ASSERT_TRUE(logOn(b, "Anna", "pw"));
    manager.handleCommandDatagram(a.command("SOS"), a.address);
    // A repeated "SOS" from the same client leaves the count at 1, which keeps a single resume
    // enough to bring it back to 0.
    manager.handleCommandDatagram(a.command("SOS"), a.address);  // a repeat keeps the one suspension
    EXPECT_EQ(port.suspended, 1);

    // The other client's "SOE" does not end a's suspension.
    manager.handleCommandDatagram(b.command("SOE"), b.address);
    // The count still shows a's suspension after b's "SOE".
    EXPECT_EQ(port.suspended, 1);

    switch (GetParam().ending) {
    case Ending::OperationEnd:
        manager.handleCommandDatagram(a.command("SOE"), a.address);
        break;
    case Ending::LogOff:
        manager.handleCommandDatagram(a.command("SLO"), a.address);
        break;
    case Ending::Disconnect:
        // A one-byte datagram holding DisconnectByte disconnects a.
        manager.handleCommandDatagram(QByteArray(1, DisconnectByte), a.address);
        break;
    case Ending::Drop:
        // The slot is reset from the manager's side and not by anything a sends.
        manager.resetSlot(1, true);
        break;
    case Ending::TimeOut:
        // b keeps polling; a falls silent for the log-out time (5 s here).
        for (int s = 0; s < 5; ++s) {
            // a's suspension holds on every pass until its slot times out.
            EXPECT_EQ(port.suspended, 1);
            // b's polls keep b's own slot alive, so only a's slot expires.
            manager.handleTransactionDatagram(b.poll(999), b.address);
            manager.tick();
        }
        // After the five ticks a's slot is free, and freeing it released the suspension.
        EXPECT_FALSE(manager.slot(1).inUse);
        break;
    case Ending::Limit:
        // a keeps polling, so only the limit (600 s) ends it.
        clock.advanceMs(599'000);
        // At 599 s a is still polling and still suspended.
        manager.handleTransactionDatagram(a.poll(999), a.address);
        manager.tick();
        EXPECT_EQ(port.suspended, 1);
        // One more second reaches the 600 s limit, and the next tick ends the suspension.
        clock.advanceMs(1'000);
        manager.handleTransactionDatagram(a.poll(999), a.address);
        manager.tick();
        // The limit ends the suspension but not the slot, which stays in use because a kept
        // polling.
        EXPECT_TRUE(manager.slot(1).inUse);
        break;
    }
    EXPECT_EQ(port.suspended, 0);
    EXPECT_FALSE(manager.slot(1).suspending);
    // Only the Limit ending expects an error line, and that line must name a's address and the 600
    // s limit.
    if (GetParam().errorLine) {
        ASSERT_EQ(errorLines.size(), 1);
        EXPECT_TRUE(errorLines[0].contains("10.0.0.1")) << errorLines[0].toStdString();
        EXPECT_TRUE(errorLines[0].contains("600")) << errorLines[0].toStdString();
    } else {
        EXPECT_TRUE(errorLines.isEmpty());
    }

    // Nothing is resumed twice: later ticks, "SOE"s and resets leave the count alone.
    manager.tick();
    // Resetting the slot again after the release must not resume polling a second time.
    manager.resetSlot(1, false);
    EXPECT_EQ(port.suspended, 0);
}

// The name generator uses each case's name, so the reported tests are named
// Endings/SuspensionTest.AClientsSuspensionEndsWithThatClient/Limit and so on.
INSTANTIATE_TEST_SUITE_P(Endings, SuspensionTest,
                         ::testing::Values(EndingCase{"OperationEnd", Ending::OperationEnd, false},
                                           EndingCase{"LogOff", Ending::LogOff, false},
                                           EndingCase{"Disconnect", Ending::Disconnect, false},
                                           EndingCase{"Drop", Ending::Drop, false},
                                           EndingCase{"TimeOut", Ending::TimeOut, false},
                                           EndingCase{"Limit", Ending::Limit, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two clients each hold one suspension of their own.
TEST_F(ServerFixture, SuspensionsOfTwoClientsEndSeparately)
{
    WireClient a{"10.0.0.1"};
    WireClient b{"10.0.0.2"};
    ASSERT_TRUE(logOn(a, "Tavrin", "Ridara"));
    ASSERT_TRUE(logOn(b, "Anna", "pw"));
    manager.handleCommandDatagram(a.command("SOS"), a.address);
    manager.handleCommandDatagram(b.command("SOS"), b.address);
    EXPECT_EQ(port.suspended, 2);
    // Disconnecting a releases only a's suspension, taking the count from 2 to 1.
    manager.handleCommandDatagram(QByteArray(1, DisconnectByte), a.address);
    EXPECT_EQ(port.suspended, 1);
    // b's own "SOE" releases the last suspension.
    manager.handleCommandDatagram(b.command("SOE"), b.address);
    EXPECT_EQ(port.suspended, 0);
}
