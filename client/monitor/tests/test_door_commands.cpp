// Door commands through the send-data window, their lock-outs, and the
// online photo window's logic.
#include "MonitorFakes.h"

#include "client/monitor/DoorCommands.h"
#include "client/monitor/OnlinePhoto.h"
#include "testsupport/FakeClock.h"
#include "testsupport/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace gv::client {
namespace {

using Command = TDoorCommands::Command;
using download::SendOp;

// One parameter row: the command and door entry given to jobFor, whether a job is expected, and
// the operation, bus, unit and single line that the job must carry when one is expected.
struct JobCase {
    const char* name;
    Command command;
    DoorListEntry door;
    bool valid;
    SendOp op;
    int bus, unit;
    const char* line;
};

class DoorJobs : public ::testing::TestWithParam<JobCase> {};

// When no job is expected, only its absence is asserted and the other fields of the row go
// unchecked. In the table, security lines are the door number in two digits ("2" gives "02"),
// while pulse lines are one character: door 0 gives "1", door 2 gives "3" and door 9 gives ":".
// Door 20, bus 4 and unit "X" each give no job.
TEST_P(DoorJobs, JobOfOneDoor)
{
    const JobCase& c = GetParam();
    const auto job = TDoorCommands::jobFor(c.command, c.door);
    ASSERT_EQ(job.has_value(), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(job->operation, c.op);
    EXPECT_EQ(job->bus, c.bus);
    EXPECT_EQ(job->unit, c.unit);
    EXPECT_EQ(job->lines, QStringList{QLatin1String(c.line)});
}

// clang-format off
const JobCase kJobs[] = {
    {"SecurityOnDoor2", Command::SecurityOn, {"A", "", "00", "03", "2", "N"}, true, SendOp::SecurityOn, 0, 3, "02"},
    {"SecurityOffDoor11", Command::SecurityOff, {"A", "", "01", "15", "11", "Y"}, true, SendOp::SecurityOff, 1, 15, "11"},
    {"PulseDoor2IsThree", Command::PulseOpen, {"A", "", "00", "03", "2", "Y"}, true, SendOp::PulseOpen, 0, 3, "3"},
    {"PulseDoor0IsOne", Command::PulseOpen, {"A", "", "00", "03", "0", "Y"}, true, SendOp::PulseOpen, 0, 3, "1"},
    {"PulseDoor9IsColon", Command::PulseOpen, {"A", "", "02", "03", "9", "Y"}, true, SendOp::PulseOpen, 2, 3, ":"},
    {"Door20IsNoDoor", Command::PulseOpen, {"A", "", "00", "03", "20", "Y"}, false, SendOp::PulseOpen, 0, 0, ""},
    {"Bus4IsNoBus", Command::SecurityOn, {"A", "", "04", "03", "1", "Y"}, false, SendOp::SecurityOn, 0, 0, ""},
    {"UnitNotANumber", Command::SecurityOn, {"A", "", "00", "X", "1", "Y"}, false, SendOp::SecurityOn, 0, 0, ""},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Doors, DoorJobs, ::testing::ValuesIn(kJobs),
                         [](const auto& info) { return std::string(info.param.name); });

// Wires TDoorCommands to the recording sender, the fake tables and the fake clock; the pause
// callback records each requested pause length in pauses, so no wait happens in the test.
class DoorCommandTest : public ::testing::Test {
protected:
    test::FakeMonitorTables tables;
    test::RecordingSendData send;
    gv::test::FakeClock clock;
    std::vector<int> pauses;
    // Declared after tables, send and clock, because members are constructed in declaration order
    // and commands is built from those three.
    TDoorCommands commands{send, tables, clock, [this](int ms) { pauses.push_back(ms); }};

    void SetUp() override
    {
        // Three doors: Lobby (door "02", security N), Store (door "03", security Y) and Odd, whose
        // door number "XX" is not a number; runAll below sends only two jobs, so Odd gets none.
        tables.doors = {{"Lobby", "", "00", "03", "02", "N"}, {"Store", "", "00", "03", "03", "Y"},
                        {"Odd", "", "00", "03", "XX", "Y"}};
    }
};

// Traces the lock-outs: after a security command, both security buttons stay off for 500 ms (still
// off at 499, on at 500) while pulse stays available; after a pulse, pulse stays locked for 5000
// ms.
TEST_F(DoorCommandTest, SecuritySetsTheDoorRowBeforeSendingAndLocksItsButtonsHalfASecond)
{
    QString securityDuringRun;
    // Captures the door row's security value at the moment the send runs, which shows the row is
    // updated before the job is sent.
    send.during = [&](const download::SendJob&) { securityDuringRun = tables.doors[0].security; };
    EXPECT_TRUE(commands.available(Command::SecurityOn));
    ASSERT_TRUE(commands.run(Command::SecurityOn, tables.doors[0]));
    EXPECT_EQ(securityDuringRun, u"Y");
    EXPECT_FALSE(commands.available(Command::SecurityOn));
    EXPECT_FALSE(commands.available(Command::SecurityOff));
    EXPECT_TRUE(commands.available(Command::PulseOpen));
    clock.advanceMs(499);
    EXPECT_FALSE(commands.available(Command::SecurityOff));
    clock.advanceMs(1);
    EXPECT_TRUE(commands.available(Command::SecurityOff));

    ASSERT_TRUE(commands.run(Command::PulseOpen, tables.doors[0]));
    // securityChanges still holds only the first change, so the pulse wrote nothing to the
    // security field.
    EXPECT_EQ(tables.securityChanges, QStringList{"Lobby:Y"}) << "a pulse leaves T_SEC alone";
    clock.advanceMs(4999);
    EXPECT_FALSE(commands.available(Command::PulseOpen));
    clock.advanceMs(1);
    EXPECT_TRUE(commands.available(Command::PulseOpen));
}

// runAll sends one job per addressable door and pauses AllDoorsPauseMs between jobs, so two jobs
// give one pause; a failed send ends the loop, and the return value counts successful sends.
TEST_F(DoorCommandTest, AllDoorsInTurnWithAPauseAndACancelStopsThem)
{
    EXPECT_EQ(commands.runAll(Command::SecurityOff, tables.doors), 2);
    ASSERT_EQ(send.jobs.size(), 2u);
    EXPECT_EQ(send.jobs[1].lines, QStringList{"03"});
    EXPECT_EQ(tables.securityChanges, (QStringList{"Lobby:N", "Store:N"}));
    EXPECT_EQ(pauses, std::vector<int>{TDoorCommands::AllDoorsPauseMs});

    // With the send failing, runAll stops after the first job and returns zero.
    send.result = false;  // the operator cancels the first run
    send.jobs.clear();
    EXPECT_EQ(commands.runAll(Command::SecurityOn, tables.doors), 0);
    EXPECT_EQ(send.jobs.size(), 1u);
    EXPECT_EQ(TDoorCommands::popupTitle(QStringLiteral("Lobby")), u"Door [Lobby]");
}

// Until setRun supplies a runner, run refuses and reports MissingText once; afterwards it forwards
// the job, returns the runner's result and reports nothing more.
TEST(SendDataHook, RefusesUntilTheWindowIsNamed)
{
    QStringList refused;
    SendDataHook hook([&](const QString& why) { refused << why; });
    download::SendJob job;
    EXPECT_FALSE(hook.run(job));
    EXPECT_EQ(refused, QStringList{SendDataHook::MissingText});
    std::vector<download::SendOp> ran;
    hook.setRun([&](const download::SendJob& j) {
        ran.push_back(j.operation);
        return true;
    });
    job.operation = download::SendOp::PulseOpen;
    EXPECT_TRUE(hook.run(job));
    EXPECT_EQ(ran, std::vector<download::SendOp>{download::SendOp::PulseOpen});
    EXPECT_EQ(refused.size(), 1);
}

// Walks the photo window: offers are ignored while it is disabled, auto show sticks only once auto
// hide is on, and card numbers and names are trimmed. The picture bytes go to a file whose name
// ends in "_OLPHO.bmp", and ten one-second ticks hide the window, showing countdown text only over
// the last five.
TEST(OnlinePhoto, ShowsTheCardsPictureAndHidesItselfAfterTenSeconds)
{
    gv::test::TempDir dir;
    test::FakeMonitorTables tables;
    tables.photos[QStringLiteral("000123")] = QByteArray("BM picture");
    TOnlinePhoto photo(tables, dir.path());

    EXPECT_FALSE(photo.offer(QStringLiteral("000123"), QStringLiteral("Ann")));
    EXPECT_EQ(photo.cardNo(), u"") << "disabled: nothing happens";

    photo.setAutoShow(true);
    EXPECT_FALSE(photo.autoShow()) << "auto show needs auto hide";
    photo.setAutoHide(true);
    photo.setAutoShow(true);
    // enable, hide, enable ends visible, so a second enable shows a hidden window again.
    photo.enable();
    photo.hide();
    photo.enable();
    EXPECT_TRUE(photo.visible());
    ASSERT_TRUE(photo.offer(QStringLiteral("000123 "), QStringLiteral(" Ann ")));
    EXPECT_EQ(photo.name(), u"Ann");
    QFile f(photo.picturePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("BM picture"));
    EXPECT_TRUE(photo.picturePath().endsWith(u"_OLPHO.bmp"));

    QStringList countdown;
    for (int s = 0; s < 10; ++s) {
        EXPECT_TRUE(photo.visible()) << s;
        photo.secondTick();
        countdown << photo.countdownText();
    }
    EXPECT_FALSE(photo.visible());
    EXPECT_TRUE(photo.enabled());
    // Text read after each tick: empty after ticks 1 to 4, "5 secs" after tick 5 down to "1 secs"
    // after tick 9, and empty after tick 10, when the window hides.
    EXPECT_EQ(countdown, (QStringList{"", "", "", "", "5 secs remaining ..", "4 secs remaining ..",
                                      "3 secs remaining ..", "2 secs remaining ..", "1 secs remaining ..", ""}));
    // Auto show brings it back for the next card, which has no picture.
    EXPECT_FALSE(photo.offer(QStringLiteral("000999"), QStringLiteral("Bob")));
    // With auto show on, the next card reopens the window even though that card has no picture, so
    // offer returns false and the picture path is empty.
    EXPECT_TRUE(photo.visible());
    EXPECT_EQ(photo.picturePath(), u"");
}

}  // namespace
}  // namespace gv::client
