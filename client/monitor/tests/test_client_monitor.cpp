// The client's live monitor driven without a window: lists, alarms, door
// marks, controller states, beeper, acknowledgement, watchdog.
#include "MonitorFakes.h"

#include "client/monitor/ClientMonitor.h"
#include "testsupport/FakeClock.h"
#include "testsupport/RecordingTones.h"
#include "testsupport/TempDir.h"
#include "client/ClientSettings.h"

#include <gtest/gtest.h>

namespace gv::client {
namespace {

using test::record;

// Drives TClientMonitor with no window, using fakes: a link whose waiting queue a drain tick
// empties, tables with five doors and two controllers, a recording view, recorded tones and a fake
// clock. SetUp wires the view, sets the monitor running and fills its status tables. feed queues
// records and runs one drain tick. Tests cover list limits, row text and colours, door marks per
// reader, alarm, beeper and acknowledgement, controller states, the drop and database watchdogs,
// free-space text and photo offers.
class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last two rows lie outside the tables: no mark may ever show on them.
        tables.doors = {{"Lobby", "Front", "01", "03", "05", "Y"}, {"Store", "Back", "01", "03", "06", "Y"},
                        {"Vault", "Safe", "00", "01", "01", "N"}, {"Ghost", "", "04", "03", "05", "Y"},
                        {"Shade", "", "01", "16", "05", "Y"}};
        // Entrance is on bus 00, unit 01, with site type "L". Tower is on bus 01, unit 03, with
        // site type "N".
        tables.controllers = {{"Entrance", "00", "01", "L", "Local"}, {"Tower", "01", "03", "N", "Net"}};
        monitor.setView(&view);
        monitor.setRunning(true);
        // Status tables are filled before any record arrives, so door and controller rows have a
        // state to show.
        monitor.refillStatusTables();
    }

    // Returns the count the drain tick reports as handled.
    int feed(std::initializer_list<model::TOnlineTrans> records)
    {
        for (const auto& r : records)
            link.waiting.push_back(r);
        return monitor.drainTimerTick();
    }

    // Collects cell 6, the alarm mark, for each of the five doors in table order.
    QStringList doorAlarms()
    {
        QStringList out;
        for (const MonitorRow& r : monitor.doorRows(tables.doors))
            out << r.cells[6];
        return out;
    }

    test::FakeMonitorLink link;
    test::FakeMonitorTables tables;
    test::RecordingMonitorView view;
    gv::test::RecordingTones tones;
    gv::test::FakeClock clock;
    // Members are built in declaration order, so the monitor is declared last. The fakes it takes
    // by reference already exist when it is constructed.
    TClientMonitor monitor{link, tables, tones, clock};
};

TEST_F(MonitorTest, ListsKeepTheirNewestRowsAndCommandOutcomesGoToTheirOwnLists)
{
    // Queues 201 swipes with cards 000000 to 000200.
    for (int i = 0; i < 201; ++i)
        link.waiting.push_back(record(QStringLiteral("C0"), QStringLiteral("00"), QStringLiteral("01"),
                                      QStringLiteral("00"), QString::asprintf("%06d", i)));
    // All 201 are handled, but only 200 are kept. 000000 is dropped, so 000001 is first.
    EXPECT_EQ(monitor.drainTimerTick(), 201);
    ASSERT_EQ(monitor.onlineList().size(), 200u);
    EXPECT_EQ(monitor.onlineList().front().cardNo.str(), u"000001");
    EXPECT_EQ(monitor.onlineList().back().cardNo.str(), u"000200");
    EXPECT_EQ(monitor.currentOnlineRow(), 199);

    // "D1" is a success outcome, "E2" a failure and "F2" a further outcome.
    feed({record(QStringLiteral("D1"), QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("03")),
          record(QStringLiteral("E2"), QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("AB")),
          record(QStringLiteral("F2"))});
    EXPECT_EQ(monitor.onlineList().back().cardNo.str(), u"000200") << "outcomes stay out of the online list";
    const auto feedback = monitor.feedbackRows();
    ASSERT_EQ(feedback.size(), 3u);
    // D1 shows aqua, E2 red and F2 lime.
    EXPECT_EQ(feedback[0].colour, RowColour::Aqua);
    EXPECT_EQ(feedback[1].colour, RowColour::Red);
    EXPECT_EQ(feedback[2].colour, RowColour::Lime);
    const auto exceptions = monitor.exceptionRows();
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_TRUE(exceptions[0].cells[11].startsWith(u"(E2) "));
    // The same E2 record shows an empty card cell in the exception list but "AB" in the feedback
    // list.
    EXPECT_EQ(exceptions[0].cells[9], u"") << "a card column without a number is left empty";
    EXPECT_EQ(feedback[1].cells[9], u"AB");

    // Alarms: at most 50, the title turns red.
    for (int i = 0; i < 55; ++i)
        link.waiting.push_back(record(QStringLiteral("CG"), QStringLiteral("00"), QStringLiteral("01"),
                                      QStringLiteral("00"), QString::asprintf("%06d", i)));
    // 55 alarms into a limit of 50 keeps 000005 to 000054, so 000005 is first.
    monitor.drainTimerTick();
    EXPECT_EQ(monitor.alarmList().size(), 50u);
    EXPECT_EQ(monitor.alarmList().front().cardNo.str(), u"000005");
    EXPECT_TRUE(monitor.alarmTitleRed());
    // The "CG" alarms also enter the online list, where they show red.
    EXPECT_EQ(monitor.onlineRows().back().colour, RowColour::Red);
}

TEST_F(MonitorTest, EventRowsAndTheLastTransactionLine)
{
    // The translator changes only the event text, so the description cell reads "(C0) Entree".
    monitor.setTranslator([](const QString& s) { return s == u"Valid Entry Access" ? QStringLiteral("Entree") : s; });
    feed({record(QStringLiteral("C0"))});
    const auto rows = monitor.onlineRows();
    EXPECT_EQ(rows[0].cells, (QStringList{"2026/12/13", "10:00:00", "Server", "127.0.0.1", "Entrance", "Entrance D1",
                                          "00", "01", "00", "000123", "Ann Lee", "(C0) Entree"}));
    EXPECT_EQ(rows[0].colour, RowColour::Lime);
    // The line uses fixed widths: source 20, address 15, controller 12, door 12 and name 35, with
    // single spaces between fields and the translated text last.
    EXPECT_EQ(monitor.lastTransactionText(),
              QStringLiteral("Last Trans : ") + QStringLiteral("Server").leftJustified(20) + u' ' +
                  QStringLiteral("127.0.0.1").leftJustified(15) + QStringLiteral(" 2026/12/13 10:00:00 ") +
                  QStringLiteral("Entrance").leftJustified(12) + u' ' + QStringLiteral("Entrance D1").leftJustified(12) +
                  QStringLiteral(" 000123 ") + QStringLiteral("Ann Lee").leftJustified(35) + QStringLiteral(" Entree"));
    // "C0" gives navy here, while "CK" turns the line red.
    EXPECT_EQ(monitor.lastTransactionColour(), RowColour::Navy);
    feed({record(QStringLiteral("C2"))});
    EXPECT_EQ(monitor.onlineRows().back().colour, RowColour::Aqua);
    feed({record(QStringLiteral("CK"))});
    EXPECT_EQ(monitor.lastTransactionColour(), RowColour::Red);
    // Every header has a matching width.
    EXPECT_EQ(TClientMonitor::eventHeaders().size(), qsizetype(TClientMonitor::eventWidths().size()));
}

// One reader record to send, as bus, unit and reader text, with the index of the one door row
// expected to read "Yes".
struct DoorCase {
    const char* name;
    const char* bus;
    const char* unit;
    const char* reader;
    int markedRow;  // door list row that shows "Yes", -1 none
};

// Reuses MonitorTest's setup, with one DoorCase per run.
class DoorMarks : public MonitorTest, public ::testing::WithParamInterface<DoorCase> {};

// Ghost (bus 04) and Shade (unit 16) lie outside the link's tables, so no reader record may mark
// them. A bus that is not a number marks nothing.
TEST_P(DoorMarks, ReaderDownMarksTheDoorOfItsReaderAndReaderUpClearsIt)
{
    const DoorCase& c = GetParam();
    feed({record(QStringLiteral("C6"), QLatin1String(c.bus), QLatin1String(c.unit), QLatin1String(c.reader))});
    QStringList want = {"No", "No", "No", "No", "No"};
    if (c.markedRow >= 0)
        want[c.markedRow] = QStringLiteral("Yes");
    // The alarm refilled the link's tables; the mark is still there.
    EXPECT_GE(tables.doorReads, 2);
    EXPECT_EQ(doorAlarms(), want);
    if (c.markedRow >= 0)
        EXPECT_EQ(monitor.doorRows(tables.doors)[std::size_t(c.markedRow)].colour, RowColour::Red);
    // A reader-up from the same address clears every mark.
    feed({record(QStringLiteral("C5"), QLatin1String(c.bus), QLatin1String(c.unit), QLatin1String(c.reader))});
    EXPECT_EQ(doorAlarms(), (QStringList{"No", "No", "No", "No", "No"}));
}

// clang-format off
const DoorCase kDoorCases[] = {
    {"Reader9IsDoor5", "01", "03", "09", 0},
    {"Reader0eIsDoor6", "01", "03", "0E", 1},
    {"Reader5IsDoor1", "00", "01", "05", 2},
    {"Reader40IsNoDoor", "01", "03", "28", -1},
    {"Bus4IsOutsideTheTable", "04", "03", "09", -1},
    {"Unit16IsOutsideTheTable", "01", "16", "09", -1},
    {"BusNotANumber", "X1", "03", "09", -1},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Readers, DoorMarks, ::testing::ValuesIn(kDoorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorTest, AlarmRaisesTheWindowReloadsTheServerAndOnlyTheAcknowledgementEndsIt)
{
    // A reader-down on Tower's reader 09 raises the alarm.
    feed({record(QStringLiteral("C6"), QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("09"))});
    EXPECT_TRUE(monitor.alarmPending());
    EXPECT_EQ(view.broughtForward, 1);
    // The alarm makes the monitor send "SRC" and then "SRD", and the link's door table is
    // refilled.
    EXPECT_EQ(link.sent, (QStringList{"SRC", "SRD"}));
    EXPECT_EQ(link.doorTable.entry(1, 3, 5).name, u"Lobby") << "the door names were refilled";

    // The beeper flashes and beeps while it is pending.
    monitor.beeperTimerTick();
    monitor.beeperTimerTick();
    // The first tick sounds 500 and shows red. The second sounds 1000 and shows yellow.
    EXPECT_EQ(tones.tones, (std::vector<int>{500, 1000}));
    EXPECT_EQ(view.panels, (std::vector<PanelColour>{PanelColour::Red, PanelColour::Yellow}));

    // F8 sends "SAK"; the alarm stays pending until "ST" arrives.
    EXPECT_TRUE(monitor.acknowledge());
    EXPECT_EQ(link.sent.back(), u"SAK");
    EXPECT_TRUE(monitor.alarmPending());
    // A repeat within 500 ms of the fake clock is refused. Once the clock moves 500 ms on, the
    // next one is accepted.
    EXPECT_FALSE(monitor.acknowledge()) << "a second F8 within 500 ms";
    clock.advanceMs(500);
    EXPECT_TRUE(monitor.acknowledge());

    // "ST" ends the alarm, clears the red title and the door marks, and returns the panel to
    // normal.
    feed({record(QStringLiteral("ST"))});
    EXPECT_FALSE(monitor.alarmPending());
    EXPECT_FALSE(monitor.alarmTitleRed());
    EXPECT_EQ(doorAlarms(), (QStringList{"No", "No", "No", "No", "No"}));
    EXPECT_EQ(view.panels.back(), PanelColour::Normal);
    // Counts are taken so that the five ticks can be shown to add nothing.
    const std::size_t tonesBefore = tones.tones.size();
    const std::size_t panelsBefore = view.panels.size();
    for (int i = 0; i < 5; ++i)
        monitor.beeperTimerTick();
    EXPECT_EQ(tones.tones.size(), tonesBefore);
    EXPECT_EQ(view.panels.size(), panelsBefore);
    EXPECT_FALSE(monitor.acknowledge()) << "nothing pending: no SAK";
}

TEST_F(MonitorTest, OnlyClassOneCodesBeepAndNeverWhileAnAlarmIsPending)
{
    // "C0", "CN" and "CA" are silent; "C2" and "S3" beep.
    feed({record(QStringLiteral("C0")), record(QStringLiteral("CN")), record(QStringLiteral("CA"))});
    EXPECT_EQ(tones.systemBeeps, 0);
    EXPECT_FALSE(monitor.alarmPending()) << "\"CN\" is no alarm";
    feed({record(QStringLiteral("C2")), record(QStringLiteral("S3"))});
    EXPECT_EQ(tones.systemBeeps, 2);
    // "CG" raises an alarm, and while it is pending "C2" stays silent, so the count remains 2.
    feed({record(QStringLiteral("CG")), record(QStringLiteral("C2"))});
    EXPECT_EQ(tones.systemBeeps, 2);
}

TEST_F(MonitorTest, ControllerDownAndUp)
{
    // "SK" on bus 01, unit 03 marks Tower down and red, while Entrance stays up.
    feed({record(QStringLiteral("SK"), QStringLiteral("01"), QStringLiteral("03"))});
    auto rows = monitor.controllerRows(tables.controllers);
    EXPECT_EQ(rows[1].cells[4], u"Down");
    EXPECT_EQ(rows[1].colour, RowColour::Red);
    EXPECT_EQ(rows[0].cells[4], u"Up");
    // Site type "N" is shown as "Network Site".
    EXPECT_EQ(rows[1].cells[5], u"Network Site");
    // Bus 3 is in the table too; bus 4 is not.
    feed({record(QStringLiteral("SK"), QStringLiteral("03"), QStringLiteral("02")),
          record(QStringLiteral("SK"), QStringLiteral("04"), QStringLiteral("02"))});
    EXPECT_EQ(link.controllerTable.entry(3, 2).down, 100);
    // "SL" on the same address brings Tower back up, in lime.
    feed({record(QStringLiteral("SL"), QStringLiteral("01"), QStringLiteral("03"))});
    rows = monitor.controllerRows(tables.controllers);
    EXPECT_EQ(rows[1].cells[4], u"Up");
    EXPECT_EQ(rows[1].colour, RowColour::Lime);
}

TEST_F(MonitorTest, ServerDropEndsTheProgramOnceAndTimersWaitForTheLogIn)
{
    EXPECT_TRUE(link.running) << "the link polls once the window runs";
    // Stopping the monitor stops the link's polling. A queued record is then not drained, and a
    // tick does not act on the dropped flag.
    monitor.setRunning(false);
    EXPECT_FALSE(link.running);
    link.waiting.push_back(record(QStringLiteral("C0")));
    link.dropped = true;
    EXPECT_EQ(monitor.drainTimerTick(), 0);
    monitor.beeperTimerTick();
    EXPECT_TRUE(view.ended.isEmpty());

    monitor.setRunning(true);
    // Loading tables also holds the drain back.
    monitor.setLoading(true);
    EXPECT_EQ(monitor.drainTimerTick(), 0) << "tables are loading";
    monitor.setLoading(false);
    // Once running and not loading, the ticks end the program with the dropped message, given only
    // once.
    monitor.beeperTimerTick();
    monitor.beeperTimerTick();
    EXPECT_EQ(view.ended, QStringList{TClientMonitor::DroppedText});
}

TEST_F(MonitorTest, ALostLinkEndsTheProgramOnceAndADropIsToldFirst)
{
    struct Case {
        bool dropped, lost;
        QStringList ended;
    };
    // No fault ends nothing. A lost link ends with ConnectionLostText. A drop together with a lost
    // link shows only DroppedText.
    const Case cases[] = {
        {false, false, {}},
        {false, true, {TClientMonitor::ConnectionLostText}},
        {true, true, {TClientMonitor::DroppedText}},
    };
    // Each case builds fresh fakes and a fresh monitor, sharing only the tones and the clock.
    for (const Case& c : cases) {
        test::FakeMonitorLink l;
        test::FakeMonitorTables t;
        test::RecordingMonitorView v;
        TClientMonitor m(l, t, tones, clock);
        m.setView(&v);
        m.setRunning(true);
        l.dropped = c.dropped;
        l.lost = c.lost;
        m.beeperTimerTick();
        m.beeperTimerTick();
        EXPECT_EQ(v.ended, c.ended) << c.dropped << c.lost;
    }
}

TEST_F(MonitorTest, BeeperBoxIsSavedAndNoSoundStaysSilent)
{
    gv::test::TempDir folder;
    // Mode 3 returns two notice lines and is saved to the client settings in the folder.
    EXPECT_EQ(monitor.chooseBeeperMode(3, folder.path()),
              (QStringList{TClientMonitor::NoSoundLine1, TClientMonitor::NoSoundLine2}));
    EXPECT_EQ(ClientSettings::read(folder.path()).beeper, 3);
    feed({record(QStringLiteral("CG"))});
    // The "CG" alarm stays pending. 3000 ticks give no tone, but each tick changes the panel.
    for (int t = 0; t < 3000; ++t)
        monitor.beeperTimerTick();
    EXPECT_TRUE(tones.tones.empty()) << "\"No Sound\" never sounds, not even the reminder";
    EXPECT_EQ(view.panels.size(), 3000u) << "but the panel flashes";

    // Mode 2 returns no notice. With the alarm still pending, 20 ticks give 12 tones.
    EXPECT_TRUE(monitor.chooseBeeperMode(2, folder.path()).isEmpty());
    EXPECT_EQ(ClientSettings::read(folder.path()).beeper, 2);
    for (int t = 0; t < 20; ++t)
        monitor.beeperTimerTick();
    EXPECT_EQ(tones.tones.size(), 12u) << "\"10 Secs\" beeps on the first 12 ticks";
}

TEST_F(MonitorTest, DatabaseWatchdogEndsAfterThreeFurtherTicks)
{
    // 14:05:09 is shown on a 12-hour clock with the day name, as "Sun 13/12/2026 02:05:09 PM".
    clock.set(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    monitor.clockTick();
    EXPECT_EQ(monitor.clockText(), u"Sun 13/12/2026 02:05:09 PM");
    // Three ticks without a connection end nothing. A connected tick then leaves watchdog() at 3.
    tables.connected = false;
    for (int i = 0; i < 3; ++i)
        monitor.clockTick();
    EXPECT_TRUE(view.ended.isEmpty());
    tables.connected = true;
    monitor.clockTick();
    EXPECT_EQ(monitor.watchdog(), 3) << "a connection resets the count";
    tables.connected = false;
    // Four disconnected ticks after that end the program with DatabaseLostText.
    for (int i = 0; i < 4; ++i)
        monitor.clockTick();
    EXPECT_EQ(view.ended, QStringList{TClientMonitor::DatabaseLostText});
}

TEST(MonitorTexts, FreeSpaceInMegaOrGigaBytes)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Up to 1024 MB the text is in megabytes, and 1025 MB switches to gigabytes (1025 / 1024 shows
    // as 1.00). 1536 KB gives 1.50. The number is padded so that the unit starts at the same
    // column.
    const Case cases[] = {
        {0, "Free Space : 0.00    MegaBytes "},
        {qint64(1536) * 1024, "Free Space : 1.50    MegaBytes "},
        {qint64(1024) * 1048576, "Free Space : 1024.00 MegaBytes "},
        {qint64(1025) * 1048576, "Free Space : 1.00    GigaBytes "},
        {qint64(250) * 1073741824, "Free Space : 250.00  GigaBytes "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TClientMonitor::freeSpaceText(c.bytes), QLatin1String(c.text)) << c.bytes;
}

TEST_F(MonitorTest, SwipesOfRealCardsAreOfferedToThePhoto)
{
    struct Case {
        const char* code;
        const char* card;
        bool offered;
    };
    // Only C0 with 000123 and CG with 000777 are offered. C0 with FFFFFF, C2 with 12345, and S3,
    // DK and FJ, even with a real card, are not.
    const Case cases[] = {
        {"C0", "000123", true},  {"C0", "FFFFFF", false}, {"C2", "12345", false}, {"S3", "000123", false},
        {"DK", "000123", false}, {"FJ", "000123", false}, {"CG", "000777", true},
    };
    for (const Case& c : cases) {
        // The photos are cleared for each case, so each count covers one record.
        view.photos.clear();
        feed({record(QLatin1String(c.code), QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("00"),
                     QLatin1String(c.card))});
        EXPECT_EQ(view.photos.size(), c.offered ? 1 : 0) << c.code << ' ' << c.card;
    }
}

}  // namespace
}  // namespace gv::client
