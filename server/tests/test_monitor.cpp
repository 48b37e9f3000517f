/*
 * Drives TMonitor through its handleLine, onlineTimerTick and acknowledge entry points, using fake
 * clients, reloader, tones and log, and checks where each encoded online line ends up. A table of
 * LineCase rows covers the rules for each code: alarm state, which door flag changes, reloads,
 * beeps, and the online, alarm, feedback and exception row counts. Other tests cover list
 * trimming, the client and feed encodings, the last-transaction text, grid rows, reentry of the
 * online timer and malformed input. The last test wires the monitor to a real TransactionBuilder,
 * so an alarm, its acknowledgement and the returning "ST" travel the full path.
 */
#include "ServerFakes.h"

#include "common/model/TransCodes.h"
#include "common/model/TransLines.h"
#include "server/feed/FeedQueue.h"
#include "server/monitor/Monitor.h"
#include "common/model/TransStoreQueue.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

#include <optional>

namespace gv::server {
namespace {

// Builds a complete encoded online line with a fixed date, time and names, so each test varies
// only the code and the address fields; the description is taken from the code table for the given
// code.
QString line(const QString& code, const QString& bus = "01", const QString& unit = "03",
             const QString& reader = "05", const QString& card = "123456")
{
    model::TOnlineTrans t;
    t.date = "2004/03/09";
    t.time = "08:15:00";
    t.code = code;
    t.description = model::describeCode(code);
    t.busNo = bus;
    t.unitNo = unit;
    t.readerNo = reader;
    t.cardNo = card;
    t.controllerName = "Lobby";
    t.doorName = "Front";
    t.name = "Ann Holder";
    t.workstation = "Server";
    t.ipAddress = "127.0.0.1";
    return model::encodeOnlineLine(t);
}

// Bus, unit and door indices into DoorTable, used to name the door flag a case expects to change.
struct Door {
    int bus, unit, door;
};

class MonitorTest : public ::testing::Test {
protected:
    test::FakeClients clients;
    model::DoorTable doors;
    test::FakeReloader reloader;
    TFeedQueue feed{100000};
    test::FakeTones tones;
    test::FakeLog log;
    TMonitor monitor{clients, doors, reloader, feed, tones, log};

    // Feeds a "CM" line, which the table expects to raise the alarm even with no door at that
    // address; it leaves one online row and one alarm row behind, which callers must subtract. The
    // ASSERT only returns from this helper.
    void raiseAlarm()
    {
        monitor.handleLine(line("CM"));
        ASSERT_TRUE(monitor.alarmState());
    }
    // Clears the fake counters and the feed after setup, so each case counts only what its own
    // line causes; the monitor's lists are not cleared, hence the base offsets in the test.
    void resetCounters()
    {
        reloader = {};
        tones = {};
        clients.published.clear();
        feed.clear();
    }
};

// One online line and what it must do.
struct LineCase {
    const char* name;
    const char* code;
    const char* bus;
    const char* unit;
    const char* reader;
    // When set, the case starts from a raised alarm, whose "CM" line leaves one online row and one
    // alarm row that the checks subtract.
    bool alarmBefore;
    bool alarmAfter;
    std::optional<Door> doorMarked;   // door whose flag is set afterwards
    std::optional<Door> doorCleared;  // door set beforehand and clear afterwards
    // Expected reloader calls for controllers and doors after the line; every row gives equal
    // counts except "SL", which reloads controllers only.
    int controllerReloads;
    int doorReloads;
    int systemBeeps;
    // Rows added to each list by the line alone; the command codes "DG", "FG" and "EG" add no
    // online row and instead add a feedback row.
    int onlineRows;
    int alarmRows;
    int feedbackRows;
    int exceptionRows;
};

// Runs the fixture once per kLineCases row, and the test is named after the row's name field.
class OnlineLineRules : public MonitorTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(OnlineLineRules, Effects)
{
    const LineCase& c = GetParam();
    // raiseAlarm adds one online row and one alarm row; these bases remove them, so the expected
    // counts cover only the line under test.
    int onlineBase = 0, alarmBase = 0;
    if (c.alarmBefore) {
        raiseAlarm();
        onlineBase = alarmBase = 1;
    }
    // Sets the flag beforehand that the case expects to be cleared, so a clearing code has
    // something to clear.
    if (c.doorCleared)
        doors.at(c.doorCleared->bus, c.doorCleared->unit, c.doorCleared->door).alarm = true;
    resetCounters();
    // The door flag as seen while the builder's lock (the "SSD" readers' lock) is still held.
    const std::optional<Door> target = c.doorMarked ? c.doorMarked : c.doorCleared;
    // Stays empty if the log never runs its stillLocked hook for this line, which the check below
    // reports as a write outside the lock.
    std::optional<bool> seenLocked;
    if (target)
        log.stillLocked = [&] { seenLocked = doors.at(target->bus, target->unit, target->door).alarm; };

    monitor.handleLine(line(c.code, c.bus, c.unit, c.reader));

    EXPECT_EQ(monitor.alarmState(), c.alarmAfter);
    // Counts the set flags over buses 0-3, units 0-15 and doors 0-15. A case that marks the wrong
    // door, or a second door, fails even when the expected door is set.
    int marked = 0;
    for (int b = 0; b < 4; ++b)
        for (int u = 0; u < 16; ++u)
            for (int d = 0; d < 16; ++d)
                marked += doors.at(b, u, d).alarm ? 1 : 0;
    if (c.doorMarked) {
        EXPECT_TRUE(doors.at(c.doorMarked->bus, c.doorMarked->unit, c.doorMarked->door).alarm);
        EXPECT_EQ(marked, 1);
    } else {
        EXPECT_EQ(marked, 0);
    }
    if (target) {
        ASSERT_TRUE(seenLocked.has_value()) << "door flag written without the builder's lock";
        // Inside the lock the flag must already show its final state: set for a marked door, clear
        // for a cleared one.
        EXPECT_EQ(*seenLocked, c.doorMarked.has_value());
    }
    EXPECT_EQ(reloader.controllers, c.controllerReloads);
    EXPECT_EQ(reloader.doors, c.doorReloads);
    EXPECT_EQ(tones.systemBeeps, c.systemBeeps);
    EXPECT_EQ(int(monitor.onlineList().size()) - onlineBase, c.onlineRows);
    EXPECT_EQ(int(monitor.alarmList().size()) - alarmBase, c.alarmRows);
    EXPECT_EQ(int(monitor.feedbackList().size()), c.feedbackRows);
    EXPECT_EQ(int(monitor.exceptionList().size()), c.exceptionRows);
    // Every line reaches the clients; only online-list lines reach the feed.
    EXPECT_EQ(clients.published.size(), 1);
    EXPECT_EQ(feed.count(), c.onlineRows);
}

// clang-format off
const LineCase kLineCases[] = {
    // name             code  bus   unit  rdr   before after  marked       cleared      rC rD bp on al fb ex
    {"ValidEntry",      "C0", "01", "03", "05", false, false, {},          {},          0, 0, 0, 1, 0, 0, 0},
    {"ForcedReader5",   "CG", "01", "03", "05", false, true,  Door{1,3,1}, {},          1, 1, 0, 1, 1, 0, 0},
    {"ReaderIsHex",     "C6", "00", "00", "10", false, true,  Door{0,0,8}, {},          1, 1, 0, 1, 1, 0, 0},
    {"DuressBus3",      "CK", "03", "15", "1F", false, true,  Door{3,15,15},{},         1, 1, 0, 1, 1, 0, 0},
    {"PciDown",         "Sm", "02", "07", "00", false, true,  Door{2,7,0}, {},          1, 1, 0, 1, 1, 0, 0},
    {"ReaderAbove39",   "CG", "01", "03", "28", false, true,  {},          {},          1, 1, 0, 1, 1, 0, 0},
    {"BusOutOfRange",   "CG", "04", "03", "05", false, true,  {},          {},          1, 1, 0, 1, 1, 0, 0},
    {"UnitOutOfRange",  "CG", "01", "16", "05", false, true,  {},          {},          1, 1, 0, 1, 1, 0, 0},
    {"GarbageAddress",  "CG", "x1", "0?", "zz", false, true,  {},          {},          1, 1, 0, 1, 1, 0, 0},
    {"AlarmOnNoDoor",   "CM", "01", "03", "05", false, true,  {},          {},          1, 1, 0, 1, 1, 0, 0},
    {"ControllerDown",  "SK", "01", "03", "05", false, true,  {},          {},          1, 1, 0, 1, 1, 0, 0},
    {"ReaderUpClears",  "C5", "01", "03", "05", false, false, {},          Door{1,3,1}, 0, 0, 0, 1, 0, 0, 0},
    {"ControllerUp",    "SL", "01", "03", "05", false, false, {},          {},          1, 0, 0, 1, 0, 0, 0},
    {"WarningBeeps",    "C1", "01", "03", "05", false, false, {},          {},          0, 0, 1, 1, 0, 0, 0},
    {"WarningInAlarm",  "C1", "01", "03", "05", true,  true,  {},          {},          0, 0, 0, 1, 0, 0, 0},
    {"MemoryCleared",   "CA", "01", "03", "05", false, false, {},          {},          0, 0, 0, 1, 0, 0, 0},
    {"AckClearsAll",    "ST", "01", "03", "05", true,  false, {},          Door{1,3,1}, 0, 0, 0, 1, 0, 0, 0},
    {"CommandSent",     "DG", "01", "03", "05", false, false, {},          {},          0, 0, 0, 0, 0, 1, 0},
    {"CommandOk",       "FG", "01", "03", "05", true,  true,  {},          {},          0, 0, 0, 0, 0, 1, 0},
    {"CommandFailed",   "EG", "01", "03", "05", false, false, {},          {},          0, 0, 0, 0, 0, 1, 1},
    {"UnknownCode",     "C~", "01", "03", "05", false, false, {},          {},          0, 0, 0, 1, 0, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Codes, OnlineLineRules, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fills each list past its capacity with cards numbered from 000000, so the surviving rows show
// which end was kept. The "CM" lines also enter the online list, so its newest row is the last
// alarm card, numbered AlarmRows + 6 = 56.
TEST_F(MonitorTest, ListsKeepTheNewestRows)
{
    for (int i = 0; i < TMonitor::OnlineRows + 5; ++i)
        monitor.handleLine(line("C0", "01", "03", "05", QStringLiteral("%1").arg(i, 6, 10, QChar('0'))));
    for (int i = 0; i < TMonitor::AlarmRows + 7; ++i)
        monitor.handleLine(line("CM", "01", "03", "05", QStringLiteral("%1").arg(i, 6, 10, QChar('0'))));
    for (int i = 0; i < TMonitor::ExceptionRows + 3; ++i)
        monitor.handleLine(line("E1", "01", "03", "05", QStringLiteral("%1").arg(i, 6, 10, QChar('0'))));

    ASSERT_EQ(monitor.onlineList().size(), std::size_t(TMonitor::OnlineRows));
    EXPECT_EQ(monitor.onlineList().back().cardNo.str(), "000056");  // the last alarm
    ASSERT_EQ(monitor.alarmList().size(), std::size_t(TMonitor::AlarmRows));
    // Seven lines beyond AlarmRows were added, so the seven oldest cards, 000000 to 000006, were
    // dropped from the front.
    EXPECT_EQ(monitor.alarmList().front().cardNo.str(), "000007");
    ASSERT_EQ(monitor.feedbackList().size(), std::size_t(TMonitor::FeedbackRows));
    // The feedback rows also come from the "E1" lines. A front card of 000003, as in the exception
    // list, means both lists kept the same newest rows.
    EXPECT_EQ(monitor.feedbackList().front().cardNo.str(), "000003");
    ASSERT_EQ(monitor.exceptionList().size(), std::size_t(TMonitor::ExceptionRows));
    EXPECT_EQ(monitor.exceptionList().front().cardNo.str(), "000003");
}

TEST_F(MonitorTest, ClientTextAndFeedLineCarryTheTransaction)
{
    const QString l = line("C0");
    monitor.handleLine(l);
    const model::TOnlineTrans t = model::decodeOnlineLine(l);
    ASSERT_EQ(clients.published.size(), 1);
    // The client text is the fixed-length encoding of the decoded transaction, so re-encoding the
    // decoded line must match what was published.
    EXPECT_EQ(clients.published[0], model::encodeClientText(t));
    EXPECT_EQ(clients.published[0].size(), model::ClientTextLength);
    const QByteArray feedLine = feed.take();
    EXPECT_EQ(feedLine, model::encodeFeedLine(model::feedRecordOf(t)).toLatin1());
    // The feed line begins with the code, the date and time as digits without separators, the card
    // number and the holder's name: "C0", "20040309", "081500", "123456", "Ann Holder".
    EXPECT_TRUE(feedLine.startsWith("C020040309081500123456Ann Holder"));
}

TEST_F(MonitorTest, LastTransactionLineAndColour)
{
    // The translator replaces only the "Last Trans" label, so the label is the only part of the
    // expected text that differs from the untranslated form.
    monitor.setTranslator([](const QString& s) { return s == "Last Trans" ? QStringLiteral("Letzte") : s; });
    monitor.handleLine(line("C0"));
    // An ordinary entry shows navy. The forced-door line below switches the text to red and turns
    // the alarm title red until an "ST" line arrives.
    EXPECT_EQ(monitor.lastTransColour(), TextColour::Navy);
    EXPECT_EQ(monitor.lastTransText(),
              "Letzte : 2004/03/09 08:15:00 Server               127.0.0.1       Lobby        Front        123456 "
              "Ann Holder                          Valid Entry Access");
    monitor.handleLine(line("CG"));
    EXPECT_EQ(monitor.lastTransColour(), TextColour::Red);
    EXPECT_TRUE(monitor.lastTransText().endsWith("Door Forced Open"));
    EXPECT_TRUE(monitor.alarmTitleRed());
    monitor.handleLine(line("ST"));
    EXPECT_FALSE(monitor.alarmTitleRed());
}

TEST_F(MonitorTest, GridRowShowsCodeAndDescription)
{
    monitor.handleLine(line("CG"));
    // The columns match gridHeaders one to one; column 9 holds the card number, and the last
    // column joins the code in parentheses with its description.
    const QStringList row = monitor.gridRow(monitor.onlineList().back());
    ASSERT_EQ(row.size(), TMonitor::gridHeaders().size());
    EXPECT_EQ(row.last(), "(CG) Door Forced Open");
    EXPECT_EQ(row[9], "123456");

    // A command's feedback code is not in the table: the line's own text shows.
    model::TOnlineTrans t = model::decodeOnlineLine(line("F3"));
    t.description = "Send Pulse Door OK";
    EXPECT_EQ(monitor.gridRow(t).last(), "(F3) Send Pulse Door OK");
    // With no table entry and an empty description, the fixed fallback text is shown.
    t.description = "";
    EXPECT_EQ(monitor.gridRow(t).last(), "(F3) Unknown Trans Code");
}

TEST_F(MonitorTest, AcknowledgeAddsStOnlyWhileAlarmPending)
{
    // With no alarm pending, acknowledge returns false and adds nothing to the log.
    EXPECT_FALSE(monitor.acknowledge("Tavrin"));
    EXPECT_TRUE(log.added.empty());

    raiseAlarm();
    EXPECT_TRUE(monitor.acknowledge("Tavrin"));
    ASSERT_EQ(log.codes(), QStringList{"ST"});
    // The operator id is stored in the card field of the added transaction.
    EXPECT_EQ(log.added[0].card, "Tavrin");
    // The state clears only when the "ST" comes back through the online timer.
    EXPECT_TRUE(monitor.alarmState());
    monitor.handleLine(line("ST"));
    EXPECT_FALSE(monitor.alarmState());
    // Handling the "ST" line also switches the speaker off at least once.
    EXPECT_GT(tones.speakerOffs, 0);
}

TEST_F(MonitorTest, OnlineTimerTakesEveryLineAndIsNotReentered)
{
    QStringList lines{line("C0"), line("CG"), line("DG")};
    int nested = -1;
    // On its first call the source re-enters onlineTimerTick. The nested call must return 0
    // without pulling from its own source, after which the outer tick drains the three queued
    // lines.
    const TMonitor::LineSource source = [&]() -> std::optional<QString> {
        if (nested < 0)
            nested = monitor.onlineTimerTick([] { return std::optional<QString>(QStringLiteral("x")); });
        if (lines.isEmpty())
            return std::nullopt;
        return lines.takeFirst();
    };
    EXPECT_EQ(monitor.onlineTimerTick(source), 3);
    EXPECT_EQ(nested, 0);
    // "DG" goes to the feedback list, so only two of the three lines become online rows, while all
    // three are published.
    EXPECT_EQ(monitor.onlineList().size(), 2u);
    EXPECT_EQ(clients.published.size(), 3);
}

TEST_F(MonitorTest, GarbageLinesDoNotCrash)
{
    // Empty text, control characters, an over-long line and a bare code with no fields are each
    // still published once.
    for (const QString& junk : {QString(), QStringLiteral("\x01\x02"), QString(400, u'Z'), QStringLiteral("ST")})
        monitor.handleLine(junk);
    EXPECT_EQ(clients.published.size(), 4);
}

}  // namespace
}  // namespace gv::server

// The monitor fed by the real transaction builder: an alarm, its
// acknowledgement and the "ST" coming back.
namespace gv::server {
namespace {

// A directory that knows no card holders and accepts every last-seen update, so the builder runs
// without any holder data.
struct NoCards final : model::ICardHolderDirectory {
    std::optional<model::CardHolder> lookup(const QString&) override { return std::nullopt; }
    bool touchLastSeen(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return true;
    }
};

// Collects the builder's online lines and hands them to the monitor one per take, in order;
// nullopt signals an empty queue.
struct LineQueue final : model::IOnlineLineSink {
    QStringList lines;
    void writeLine(const QString& line) override { lines << line; }
    std::optional<QString> take()
    {
        if (lines.isEmpty())
            return std::nullopt;
        return lines.takeFirst();
    }
};

TEST(MonitorWithBuilder, AlarmAcknowledgeRoundTrip)
{
    model::ControllerTable controllers;
    model::DoorTable doors;
    doors.at(1, 3, 1).defined = true;
    doors.at(1, 3, 1).name = "Front";
    NoCards cards;
    model::TransStoreQueue store;
    LineQueue online;
    gv::test::FakeClock clock;
    model::TransactionBuilder builder(controllers, doors, cards, store, online, clock);
    // Adapts the builder as the monitor's transaction log, so acknowledge writes through the real
    // builder.
    BuilderTransactionLog log(builder);

    test::FakeClients clients;
    test::FakeReloader reloader;
    TFeedQueue feed;
    test::FakeTones tones;
    TMonitor monitor(clients, doors, reloader, feed, tones, log);
    const auto source = [&] { return online.take(); };

    model::TransInput forced;
    forced.code = "CG";
    forced.bus = "01";
    forced.unit = "03";
    forced.reader = "05";
    // The forced-door input goes through the builder, which writes one online line. The tick then
    // raises the alarm, sets door (1,3,1) and takes the door name from the door table.
    log.add(forced);
    EXPECT_EQ(monitor.onlineTimerTick(source), 1);
    EXPECT_TRUE(monitor.alarmState());
    EXPECT_TRUE(doors.at(1, 3, 1).alarm);
    EXPECT_EQ(monitor.alarmList().back().doorName.str(), "Front");

    // Acknowledging writes an "ST" through the builder with the operator id as the name. The alarm
    // and the door flag clear only on the next tick.
    EXPECT_TRUE(monitor.acknowledge("Tavrin"));
    EXPECT_EQ(monitor.onlineTimerTick(source), 1);
    EXPECT_FALSE(monitor.alarmState());
    EXPECT_FALSE(doors.at(1, 3, 1).alarm);
    EXPECT_EQ(monitor.onlineList().back().code.str(), "ST");
    EXPECT_EQ(monitor.onlineList().back().name.str(), "Tavrin");

    // A second acknowledgement leaves no trace.
    EXPECT_FALSE(monitor.acknowledge("Tavrin"));
    EXPECT_EQ(monitor.onlineTimerTick(source), 0);
    // The store holds just the "CG" and the first "ST".
    EXPECT_EQ(store.size(), 2u);

    // The attendance erase's lock is the builder's own.
    bool heldInside = false;
    // try_lock fails inside the callback because withBuilderLocked holds the builder's lock. It
    // succeeds afterwards, which shows the lock is released on return.
    log.withBuilderLocked([&] { heldInside = !builder.lock().try_lock(); });
    EXPECT_TRUE(heldInside);
    ASSERT_TRUE(builder.lock().try_lock());
    builder.lock().unlock();
}

}  // namespace
}  // namespace gv::server
