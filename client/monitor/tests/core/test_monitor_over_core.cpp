// The client's monitor fed through a real link from a server core with the
// simulator.
#include "MonitorCoreFixture.h"

#include "client/monitor/DoorCommands.h"

namespace gv::client::test {
namespace {

// Feeds the client monitor with records that a real server core produces from simulator swipes and
// events, then checks what the monitor kept. Each test calls start() first, then acts on the
// simulator or the link. It then waits with drainUntil on a condition over the keeping recorder or
// the monitor before asserting on lists, door rows, tones and the recording view. keeping->handed
// lists the records handed over, and tests filter it to rebuild the list the monitor should show.
class MonitorOverCore : public MonitorCoreFixture {};

TEST_F(MonitorOverCore, TheTwoHundredAndFirstRecordDropsTheFirst)
{
    start();
    // Card numbers run from 200000 to 200200. The last one is waited for below, and the first,
    // 200000, must be the one dropped.
    for (int i = 0; i < 201; ++i)
        ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 %1").arg(200000 + i)), u"ok");
    // The larger limit leaves room for 201 round trips through the core and simulator.
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("C0"), QStringLiteral("200200")); }, 60000));

    std::vector<model::TOnlineTrans> online;  // what the online list should hold: the last 200 non-outcomes
    // Codes starting with D, E or F are command outcomes. They belong to the feedback lists, so
    // they are left out here.
    for (const auto& t : keeping->handed)
        if (!QStringLiteral("DEF").contains(t.code.str().left(1)))
            online.push_back(t);
    // The erase below needs at least 200 entries, or end() - 200 would pass begin().
    ASSERT_GT(online.size(), 200u);
    // Keeps only the newest 200, the window the monitor is expected to hold.
    online.erase(online.begin(), online.end() - 200);
    ASSERT_EQ(monitor->onlineList().size(), 200u);
    // std::equal compares element by element, so the monitor must also keep arrival order, oldest
    // first.
    EXPECT_TRUE(std::equal(online.begin(), online.end(), monitor->onlineList().begin()));
    EXPECT_EQ(monitor->onlineList().back().cardNo.str(), u"200200");
    // The current row follows the newest record, which is index 199 of 200.
    EXPECT_EQ(monitor->currentOnlineRow(), 199);
    // With 201 swipes and room for 200, the first card is the one pushed out.
    const bool firstKept = std::any_of(monitor->onlineList().begin(), monitor->onlineList().end(),
                                       [](const auto& t) { return t.cardNo.str() == u"200000"; });
    EXPECT_FALSE(firstKept);
}

TEST_F(MonitorOverCore, ReaderDownMarksItsDoorUntilReaderUpAndTheAcknowledgementStopsTheBeeper)
{
    start();
    monitor->setBeeperMode(2);  // "10 Secs"
    ASSERT_EQ(sim.execute(QStringLiteral("event 1 3 36 09")), u"ok");  // "C6", reader 9
    // Waiting on alarmPending, not just on the record, ensures the monitor has handled the
    // reader-down.
    ASSERT_TRUE(drainUntil([&] { return monitor->alarmPending(); }));
    // Reader 09 belongs to door 05 of bus 01, unit 03. Cell 6 is the alarm mark, and door 04 on
    // the same controller must stay unmarked.
    MonitorRow door5 = doorRow(QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_EQ(door5.cells.size(), 8);
    EXPECT_EQ(door5.cells[6], u"Yes");
    EXPECT_EQ(door5.colour, RowColour::Red);
    EXPECT_EQ(doorRow(QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04")).cells[6], u"No");
    EXPECT_GE(view.broughtForward, 1);
    // Index size() - 2 picks the sample site's second-last controller. The link's door table must
    // now carry that controller's door names.
    const sample::SampleController& tower = site.controllers[site.controllers.size() - 2];
    EXPECT_EQ(linkA->doors().entry(1, 3, 5).name, sample::doorName(tower, 5)) << "the alarm refilled the door names";

    // A reader-up from the same reader clears the door's mark.
    ASSERT_EQ(sim.execute(QStringLiteral("event 1 3 35 09")), u"ok");  // "C5"
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("C5")); }));
    EXPECT_EQ(doorRow(QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05")).cells[6], u"No");

    // Flashing and beeping until "ST" comes back from the server.
    ASSERT_EQ(sim.execute(QStringLiteral("event 1 3 36 09")), u"ok");
    // The same reader going down again marks the door a second time, so the beeper has something
    // pending.
    ASSERT_TRUE(drainUntil([&] { return doorRow(QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05")).cells[6] == u"Yes"; }));
    // With beeper mode 2, each tick while pending sounds one tone, so three ticks give three
    // tones.
    for (int i = 0; i < 3; ++i)
        monitor->beeperTimerTick();
    EXPECT_EQ(tones.tones.size(), 3u);
    // acknowledge only sends the request. The pending state ends when "ST" comes back through the
    // core, which the drain waits for.
    ASSERT_TRUE(monitor->acknowledge());
    ASSERT_TRUE(drainUntil([&] { return !monitor->alarmPending(); }));
    EXPECT_TRUE(keeping->seen(QStringLiteral("ST")));
    EXPECT_EQ(doorRow(QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("05")).cells[6], u"No");
    // Counts are taken now so that the five later ticks can be shown to add no tone and no panel
    // change.
    const std::size_t panels = view.panels.size();
    for (int i = 0; i < 5; ++i)
        monitor->beeperTimerTick();
    EXPECT_EQ(tones.tones.size(), 3u);
    EXPECT_EQ(view.panels.size(), panels);
}

TEST_F(MonitorOverCore, CommandOutcomesGoToTheCommandListsInTheirColours)
{
    start();
    linkA->queueControllerCommand(1, 3, QStringLiteral("50"), QStringLiteral("005"));  // security off: "D1", "F1"
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("F1")); }));
    // Controller 1 3 in the simulator stops answering, so the next command gets no reply.
    sim.execute(QStringLiteral("drop 1 3 -1"));
    linkA->queueControllerCommand(1, 3, QStringLiteral("P0"), QStringLiteral("1"));  // interlock, no answer: "E2"
    // The larger limit leaves room for the core to give up on the unanswered command.
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("E2")); }, 60000));

    // Rows are keyed by the code inside the "(XX) text" description in cell 11. For example,
    // mid(1, 2) of "(D1) ..." gives "D1".
    std::map<QString, RowColour> feedback;
    for (const MonitorRow& r : monitor->feedbackRows())
        feedback[r.cells[11].mid(1, 2)] = r.colour;
    // The "D1" success shows aqua and the "E2" failure shows red.
    EXPECT_EQ(feedback.at(QStringLiteral("D1")), RowColour::Aqua);
    EXPECT_EQ(feedback.at(QStringLiteral("E2")), RowColour::Red);
    const auto exceptions = monitor->exceptionRows();
    ASSERT_FALSE(exceptions.empty());
    for (const MonitorRow& r : exceptions)
        EXPECT_TRUE(r.cells[11].startsWith(u"(E")) << r.cells[11].toStdString();
    // No outcome code, D, E or F, may reach the online list.
    for (const auto& t : monitor->onlineList())
        EXPECT_FALSE(QStringLiteral("DEF").contains(t.code.str().left(1))) << t.code.str().toStdString();
}

TEST_F(MonitorOverCore, AnUnreadCardIsNeverOfferedToThePhoto)
{
    start();
    // The event carries card text FFFFFF, which the test name calls an unread card.
    ASSERT_EQ(sim.execute(QStringLiteral("event 0 1 30 00 FFFFFF")), u"ok");
    ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 100001")), u"ok");
    // The later real swipe is waited for. The FFFFFF record is then confirmed as seen, so its
    // absence from the photos is not a timing gap.
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("C0"), QStringLiteral("100001")); }));
    EXPECT_TRUE(keeping->seen(QStringLiteral("C0"), QStringLiteral("FFFFFF")));
    EXPECT_FALSE(view.photos.filter(QStringLiteral("FFFFFF")).size());
    // Photo entries start with the card number and a colon, and exactly one exists for 100001.
    EXPECT_EQ(view.photos.filter(QStringLiteral("100001:")).size(), 1);
}

TEST_F(MonitorOverCore, PulseFromTheDoorListReachesTheController)
{
    start();
    // The door commands send through the link by way of LinkDoorSendData and look doors up in the
    // tables.
    LinkDoorSendData send(*linkA);
    TDoorCommands commands(send, *tables);
    const std::vector<DoorListEntry> doors = tables->doorList();
    const auto door = std::find_if(doors.begin(), doors.end(), [](const DoorListEntry& d) {
        return d.bus == u"00" && d.addr == u"03" && d.doorNo == u"02";
    });
    ASSERT_NE(door, doors.end());
    ASSERT_TRUE(commands.run(TDoorCommands::Command::PulseOpen, *door));
    // Right after running, PulseOpen reports itself unavailable.
    EXPECT_FALSE(commands.available(TDoorCommands::Command::PulseOpen));

    std::vector<QByteArray> pulses;
    // Polls the simulated controller's received commands until an "O0" arrives. The vector is
    // copied out inside withController.
    ASSERT_TRUE(waitFor([&] {
        sim.withController(0, 3, [&](sim::SimController& c) {
            const auto it = c.received().find("O0");
            pulses = it == c.received().end() ? std::vector<QByteArray>{} : it->second;
        });
        return !pulses.empty();
    }));
    // Exactly one "O0" reached the controller, carrying "3".
    EXPECT_EQ(pulses, std::vector<QByteArray>{"3"});
    // The server records "S7", then "D3", then "F3", each with the door's
    // character as card text; outcomes reach every client but no daily file.
    ASSERT_TRUE(drainUntil([&] { return keeping->seen(QStringLiteral("F3")); }));
    // Collects code:card pairs for the three codes in the order they were handed over.
    QStringList pulse;
    for (const auto& t : keeping->handed)
        if (t.code.str() == u"S7" || t.code.str() == u"D3" || t.code.str() == u"F3")
            pulse << t.code.str() + u':' + t.cardNo.str();
    EXPECT_EQ(pulse, (QStringList{"S7:", "D3:3", "F3:3"}));
    // The core is stopped before its log folder is read. Only "S7" is looked for, since outcomes
    // go to no daily file.
    ASSERT_TRUE(core->shutdown());
    EXPECT_TRUE(core::test::dailyRows(core->logFolder()).contains(u"S7:"));
}

TEST_F(MonitorOverCore, TheServerDroppingTheClientEndsItWithTheMessage)
{
    start();
    // A tick while still connected ends nothing.
    monitor->beeperTimerTick();
    EXPECT_TRUE(view.ended.isEmpty());
    // The monitor notices the drop on a beeper tick, so the wait keeps ticking until the view is
    // ended.
    core->clients().disconnectAllClients();
    ASSERT_TRUE(waitFor([&] {
        monitor->beeperTimerTick();
        return !view.ended.isEmpty();
    }));
    // The program is ended exactly once, with the dropped message.
    EXPECT_EQ(view.ended, QStringList{TClientMonitor::DroppedText});
}

}  // namespace
}  // namespace gv::client::test
