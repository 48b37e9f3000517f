/*
 * Drives TSendData through FakeSendChannel and FakeClock and checks what reaches the server,
 * logged as bus-unit, a two-character command and the payload, along with the SendReport counts.
 * The controller rows from setControllerRows are read at each run to mark which controllers are
 * lifts, and lift-only lines go only to those. The channel's scripted answers, failing payloads,
 * delivery rate and up set drive queueing, refusals, failures, the in-flight window, stalls and a
 * silent server. SendSettings carries the window, the stall time and the compatible pace, which
 * can come from the client's settings file.
 */
#include "download/SendData.h"
#include "download/tests/FakeSendChannel.h"
#include "common/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace gv::download::test {
namespace {

// "%-12s%-02.2d%-02.2d" + payload.
QString controllerLine(const QString& name, int bus, int unit, const QString& payload)
{
    // Pads the name with blanks to twelve but does not cut longer names, then adds bus and unit as
    // two digits each: ("Front door", 0, 3, "12345605") gives "Front door  000312345605".
    return name.leftJustified(12, u' ') + QString::asprintf("%02d%02d", bus, unit) + payload;
}

// up lists the bus/unit pairs the fake channel treats as up.
struct PatternCase {
    const char* name;
    SendJob job;
    std::vector<model::ControllerRow> rows;  // CCONTCS
    std::set<std::pair<int, int>> up;
    QStringList expected;  // what reaches the server, in order
};

// Makes one model A row, the model the lift tests treat as a lift.
std::vector<model::ControllerRow> liftAt(int bus, int unit)
{
    return {{QStringLiteral("Lift"), QString::number(bus), QString::number(unit), QStringLiteral("A"), {}}};
}

// A five-line card group for card 123456; the last line is its floor access "03", which only a
// lift receives.
const QStringList card = {QStringLiteral("12345605"), QStringLiteral("1234561234"), QStringLiteral("12345620991231"),
                          QStringLiteral("1234561"), QStringLiteral("12345603")};

std::vector<PatternCase> patternCases()
{
    const QString door = QStringLiteral("2");
    // The install-card floor line needs a lift that is up, and a group of fewer than five lines
    // sends nothing. Lines with a controller prefix go to that controller, not to the job's 2-9. A
    // controller list skips too-short lines and positions such as bus 4 or unit 16, and sends only
    // two payload characters ("03xx" gives "03"). Door commands are bracketed by SOS and SOE.
    return {
        {"ClockIsTheClockCommand", {SendOp::DateTime, 0, 3, {}, {}}, {}, {}, {"0-3 00 20040309080000"}},
        {"TimeSetSkipsCodeZero", {SendOp::TimeSet, 1, 2, {"00abc", "01def"}, {}}, {}, {}, {"1-2 20 01def"}},
        {"InstallCardNotLift", {SendOp::InstallCard, 0, 3, card, {}}, {}, {{0, 3}},
         {"0-3 A0 12345605", "0-3 D0 1234561234", "0-3 F0 12345620991231", "0-3 E0 1234561"}},
        {"InstallCardLiftUp", {SendOp::InstallCard, 0, 3, card, {}}, liftAt(0, 3), {{0, 3}},
         {"0-3 A0 12345605", "0-3 D0 1234561234", "0-3 F0 12345620991231", "0-3 E0 1234561", "0-3 h0 12345603"}},
        {"InstallCardLiftDown", {SendOp::InstallCard, 0, 3, card, {}}, liftAt(0, 3), {},
         {"0-3 A0 12345605", "0-3 D0 1234561234", "0-3 F0 12345620991231", "0-3 E0 1234561"}},
        {"InstallCardIncompleteGroupSkipped", {SendOp::InstallCard, 0, 3, card.mid(0, 4), {}}, {}, {}, {}},
        {"ActivateCardGoesToTheLinesController",
         {SendOp::ActivateCard, 2, 9, QStringList{controllerLine("Front door", 0, 3, "12345605")} + card.mid(1), {}},
         {}, {},
         {"0-3 A0 12345605", "0-3 D0 1234561234", "0-3 F0 12345620991231", "0-3 E0 1234561"}},
        {"UpdateCardGroupToLiftSendsFloor",
         {SendOp::UpdateCardGroup, 2, 9, QStringList{controllerLine("Lift", 1, 4, "12345605")} + card.mid(1), {}},
         liftAt(1, 4), {},
         {"1-4 H0 12345605", "1-4 D0 1234561234", "1-4 F0 12345620991231", "1-4 E0 1234561", "1-4 h0 12345603"}},
        {"ControllerListSkipsPositionsOutsideTheTable",
         {SendOp::SecurityOffAll, 0, 0,
          {controllerLine("A", 0, 1, "03xx"), controllerLine("B", 4, 1, "01"), controllerLine("C", 1, 16, "01"),
           QStringLiteral("short"), controllerLine("D", 3, 15, "04")},
          {}},
         {}, {}, {"0-1 50 03", "3-15 50 04"}},
        {"LiftOnlyControllerList",
         {SendOp::AllFloorAccess, 0, 0, {controllerLine("A", 0, 1, "01"), controllerLine("L", 2, 5, "02")}, {}},
         liftAt(2, 5), {}, {"2-5 b0 02"}},
        {"LiftOnlySingleToNonLiftSendsNothing", {SendOp::ClearFloorZone, 0, 1, {}, "x"}, liftAt(2, 5), {}, {}},
        {"LiftOnlySingleToLift", {SendOp::ClearFloorZone, 2, 5, {}, "x"}, liftAt(2, 5), {}, {"2-5 a1 x"}},
        {"CardFloorAccessToLift", {SendOp::CardFloorAccess, 2, 5, {"12345603", "65432101"}, {}}, liftAt(2, 5), {},
         {"2-5 h0 12345603", "2-5 h0 65432101"}},
        {"CardFloorAccessToNonLift", {SendOp::CardFloorAccess, 2, 4, {"12345603"}, {}}, liftAt(2, 5), {}, {}},
        {"ClearAntiPassbackLinesEndInZeros", {SendOp::ClearCardAntiPassback, 0, 1, {"123456"}, {}}, {}, {},
         {"0-1 C0 12345600"}},
        {"SecurityOnBracketed", {SendOp::SecurityOn, 1, 2, {door}, {}}, {}, {}, {"SOS", "1-2 50 12", "SOE"}},
        {"PulseBracketed", {SendOp::PulseOpen, 1, 2, {door}, {}}, {}, {}, {"SOS", "1-2 O0 2", "SOE"}},
        {"NumberSixteenRunsNothing", {SendOp(16), 0, 1, {"x"}, "y"}, {}, {}, {}},
    };
}

class SendPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(SendPatterns, SendsTheseCommands)
{
    const PatternCase& c = GetParam();
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    // The up set decides whether a lift also gets the floor line of a card install.
    channel.up = c.up;
    TSendData run(channel, clock);
    run.setControllerRows([&] { return c.rows; });
    const SendReport r = run.run(c.job);
    EXPECT_EQ(channel.log, c.expected);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.failedCount(), 0);
    EXPECT_EQ(channel.watches, 0);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SendPatterns, ::testing::ValuesIn(patternCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Records top lines, non-empty bottom lines and door-change notices in the order they arrive.
struct RecordingProgress final : ISendProgress {
    void topLine(const QString& t) override { lines << "top " + t; }
    void bottomLine(const QString& t) override
    {
        if (!t.isEmpty())
            lines << "bottom " + t;
    }
    void progress(int) override {}
    void doorsChanged() override { lines << "doors"; }
    QStringList lines;
};

TEST(SendData, MessageLinesNameTheOperationAndItsController)
{
    struct Case {
        SendJob job;
        QStringList lines;  // top lines but the first (cleared), bottom lines when set
    };
    const Case cases[] = {
        {{SendOp::SecurityOn, 1, 2, {"2"}, {}}, {"top [Sending <Security On> .. ]1 - 2  Dr 2", "doors"}},
        {{SendOp::AllTimeSet, 0, 0, {controllerLine("Lab", 0, 1, "01")}, {}}, {"top [Sending <All Time Set> ..] [Lab]"}},
        {{SendOp::InstallCard, 2, 5, card, {}},
         {"top [Sending <Install Card> ..]", "top [Sending <Card Pin> ..]", "top [Sending <Expiry Status> ..]",
          "top [Sending <Card Enable Flag> ..]", "top [Sending <Card Floor Access Level> ..] 2-5"}},
        {{SendOp::ActivateCard, 0, 0, QStringList{controllerLine("Lift", 2, 5, "12345605")} + card.mid(1), {}},
         {"top [Sending <Activate Card> ..]", "top [Sending <Card Floor Access Level> ..] 2-5", "bottom 123456-03"}},
    };
    for (const Case& c : cases) {
        gv::test::FakeClock clock;
        FakeSendChannel channel(clock);
        TSendData run(channel, clock);
        RecordingProgress progress;
        run.setProgress(&progress);
        // The brackets show which texts went through translation: the operation message does,
        // while the controller and door details do not.
        run.setTranslator([](const QString& t) { return u'[' + t + u']'; });
        run.setControllerRows([] { return liftAt(2, 5); });
        run.run(c.job);
        // The first top line is the cleared one, so the comparison starts at the second.
        EXPECT_EQ(progress.lines.mid(1), c.lines) << int(c.job.operation);
    }
}

TEST(SendData, ControllerListCountsSkippedLines)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    TSendData run(channel, clock);
    const SendReport r = run.run({SendOp::AllTimeSet, 0, 0,
                                  {controllerLine("A", 0, 1, "01"), controllerLine("B", 0, 99, "01"),
                                   controllerLine("C", 9, 1, "01")},
                                  {}});
    // Unit 99 and bus 9 lie outside the controller table, so two lines are skipped and one is
    // handed over.
    EXPECT_EQ(r.handedOver, 1);
    EXPECT_EQ(r.skippedLines, 2);
}

TEST(SendData, LiftFlagsFromTheControllerTable)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    TSendData run(channel, clock);
    run.setControllerRows([] {
        return std::vector<model::ControllerRow>{{"L", "1", "2", "A", {}},
                                                 {"N", "0", "4", "9", {}},
                                                 {"Far", "0", "16", "A", {}},
                                                 {"Bus", "5", "1", "A", {}}};
    });
    run.run({SendOp(16), 0, 0, {}, {}});
    // Model A at 1-2 is a lift; the model 9 row, the row at address 16 and bus 5 give no flags.
    EXPECT_TRUE(run.liftFlags().isLift(1, 2));
    EXPECT_FALSE(run.liftFlags().isLift(0, 4));  // model 9
    EXPECT_FALSE(run.liftFlags().isLift(0, 0));  // address 16 is no controller, not unit 0
    EXPECT_FALSE(run.liftFlags().isLift(1, 1));
    // Rebuilt at each run.
    run.setControllerRows([] { return std::vector<model::ControllerRow>{}; });
    run.run({SendOp(16), 0, 0, {}, {}});
    EXPECT_FALSE(run.liftFlags().isLift(1, 2));
}

TEST(SendData, CancelStopsBeforeTheNextLine)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    TSendData run(channel, clock);
    // onAsk receives the ask count. Cancelling during the third ask lets that line go but stops
    // the run before the fourth.
    channel.onAsk = [&](int n) {
        if (n == 3)
            run.cancel();
    };
    const SendReport r = run.run({SendOp::AccessLevel, 0, 1, {"01a", "02b", "03c", "04d", "05e"}, {}});
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(channel.log, (QStringList{"0-1 40 01a", "0-1 40 02b", "0-1 40 03c"}));
}

TEST(SendData, RefusedCommandIsAskedAgainAndNotCounted)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    // Answers are used in order, so the second and third asks are refused and asked again. The
    // counts show each line handed over once and both refusals tallied.
    channel.answers = {QueueAnswer::Queued, QueueAnswer::Refused, QueueAnswer::Refused};
    TSendData run(channel, clock);
    const SendReport r = run.run({SendOp::AccessLevel, 0, 1, {"01a", "02b", "03c"}, {}});
    EXPECT_EQ(channel.log, (QStringList{"0-1 40 01a", "0-1 40 02b", "0-1 40 03c"}));
    EXPECT_EQ(r.handedOver, 3);
    EXPECT_EQ(r.refusals, 2);
    EXPECT_EQ(r.acknowledged, 3);
    EXPECT_EQ(r.failedCount(), 0);  // the refusals' "E" are not failures of the queued commands
}

TEST(SendData, ReportsWhichCommandsFailed)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    channel.failing = {"02b"};
    TSendData run(channel, clock);
    const SendReport r = run.run({SendOp::AccessLevel, 0, 3, {"01a", "02b", "03c"}, {}});
    EXPECT_EQ(r.acknowledged, 2);
    // A failure names the operation, the bus and unit as two digits each, and the first two
    // characters of the line.
    EXPECT_EQ(r.failed, QStringList{"Access Level 00-03 02"});
    EXPECT_EQ(failureSummary(r), "1 command failed:\nAccess Level 00-03 02");
}

TEST(SendData, UnacknowledgedCommandsStayWithinTheWindow)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    SendSettings s;
    // With a window of 4, at most four commands wait for outcomes at once across the 30 lines.
    s.window = 4;
    TSendData run(channel, clock, s);
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QString::asprintf("%06d", i);
    const SendReport r = run.run({SendOp::FastInstallCard, 0, 1, lines, {}});
    EXPECT_EQ(r.handedOver, 30);
    EXPECT_EQ(r.acknowledged, 30);
    EXPECT_EQ(channel.maxInFlight, 4);
}

TEST(SendData, OutcomesThatNeverComeAreReportedAfterTheStall)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    channel.perTake = 0;  // the ring never delivers
    SendSettings s;
    s.window = 2;
    // Once stallMs passes with no outcomes, all three handed-over commands are reported
    // unconfirmed.
    s.stallMs = 1000;
    TSendData run(channel, clock, s);
    const SendReport r = run.run({SendOp::AccessLevel, 0, 1, {"01a", "02b", "03c"}, {}});
    EXPECT_EQ(r.handedOver, 3);
    EXPECT_EQ(r.unconfirmed.size(), 3);
}

TEST(SendData, SilentServerStopsTheRun)
{
    gv::test::FakeClock clock;
    FakeSendChannel channel(clock);
    // NoAnswer on the second ask ends the run: there is no third ask and only one hand-over.
    channel.answers = {QueueAnswer::Queued, QueueAnswer::NoAnswer};
    TSendData run(channel, clock);
    const SendReport r = run.run({SendOp::AccessLevel, 0, 1, {"01a", "02b", "03c"}, {}});
    EXPECT_TRUE(r.serverSilent);
    EXPECT_EQ(channel.asked, 2);
    EXPECT_EQ(r.handedOver, 1);
}

TEST(SendData, CompatiblePaceWaitsAfterErasesAndAroundDoors)
{
    struct Case {
        SendJob job;
        int pausedMs;
    };
    // Compatible pace pauses 2000 ms after a card-database erase, 600 ms for security off and 200
    // ms for a pulse open, with none for access levels. Each paced hand-over also moves the clock
    // 500 ms.
    const Case cases[] = {
        {{SendOp::ClearCardDb, 0, 1, {}, {}}, 2000},
        {{SendOp::SecurityOff, 0, 1, {"1"}, {}}, 600},
        {{SendOp::PulseOpen, 0, 1, {"1"}, {}}, 200},
        {{SendOp::AccessLevel, 0, 1, {"01a"}, {}}, 0},
    };
    for (const Case& c : cases) {
        gv::test::FakeClock clock;
        FakeSendChannel channel(clock);
        SendSettings s;
        s.compatiblePace = true;
        TSendData run(channel, clock, s);
        run.run(c.job);
        EXPECT_EQ(channel.pausedMs, c.pausedMs) << int(c.job.operation);
        EXPECT_EQ(clock.tickMs(), c.pausedMs + 500) << int(c.job.operation);  // one paced hand-over
        EXPECT_EQ(channel.watches, 0);
    }
}

}  // namespace
}  // namespace gv::download::test

namespace gv::download::test {
namespace {

TEST(SendSettings, TheCompatiblePaceIsChosenInTheClientsSettingsFile)
{
    gv::test::TempDir folder;
    // Without a settings file the compatible pace is off; writing CompatiblePace as 1 turns it on.
    EXPECT_FALSE(sendSettingsFor(client::ClientSettings::read(folder.path())).compatiblePace);
    TIniFile(client::ClientSettings::path(folder.path())).writeInteger("CompatiblePace", "Data", 1);
    EXPECT_TRUE(sendSettingsFor(client::ClientSettings::read(folder.path())).compatiblePace);
}

}  // namespace
}  // namespace gv::download::test
