/*
 * Checks the alarm beeper's four modes by calling tick once per simulated second with an alarm
 * pending, then comparing the seconds that beep against a model built from each mode's burst
 * length. expectedBeeps is that model: a beep every second, an initial burst followed by a
 * nine-beep reminder in each 1136-second period, or nothing at all. Further tests cover the
 * red/yellow panel and 500/1000 Hz alternation, the reset when tick(false) reports no alarm, mode
 * validation and silence when no alarm is pending.
 */
#include "common/Beeper.h"
#include "testsupport/RecordingTones.h"

#include <gtest/gtest.h>

#include <set>

namespace gv {
namespace {

struct ModeCase {
    const char* program;
    const TBeeper::Bursts* bursts;
    int mode;
    const char* caption;
    int burst;  // initial-burst seconds; -1: beeps every second
};

class BeeperModes : public ::testing::TestWithParam<ModeCase> {};

// The beeping ticks (1-based) of a mode over n seconds of pending alarm.
std::set<int> expectedBeeps(const ModeCase& c, int n)
{
    std::set<int> out;
    // Mode 3 is silent, so the model expects no beep at all.
    if (c.mode == 3)
        return out;
    for (int t = 1; t <= n; ++t) {
        if (c.burst < 0 || t <= c.burst) {
            out.insert(t);
            continue;
        }
        // With burst 11, t = 12 gives inPeriod 1 and t = 11 + 1126 = 1137 gives 1126, the first
        // reminder beep; t = 11 + 1136 + 1 starts the next period at 1 again.
        const int inPeriod = (t - c.burst - 1) % 1136 + 1;  // 1..1136, the counter after raising
        if (inPeriod >= 1126 && inPeriod <= 1134)
            out.insert(t);
    }
    return out;
}

TEST_P(BeeperModes, BurstThenReminderEveryPeriod)
{
    const ModeCase& c = GetParam();
    test::RecordingTones tones;
    TBeeper beeper(tones, *c.bursts);
    beeper.setMode(c.mode);
    EXPECT_EQ(beeper.caption(), c.caption);

    // Four hours cover about twelve 1136-second periods, so many reminders are checked and not
    // only the first.
    const int seconds = 4 * 3600;  // four hours of an unacknowledged alarm
    std::set<int> beeps;
    for (int t = 1; t <= seconds; ++t)
        if (beeper.tick(true).beep)
            beeps.insert(t);
    EXPECT_EQ(beeps, expectedBeeps(c, seconds));
    // Each beeping tick must sound exactly one tone on the recorder, and silent ticks must sound
    // none.
    EXPECT_EQ(tones.tones.size(), beeps.size());
}

// clang-format off
const ModeCase kModes[] = {
    {"Server", &TBeeper::ServerBursts, 0, "Beeper Control : Normal", -1},
    {"Server", &TBeeper::ServerBursts, 1, "Beeper Control :  15 Minutes", 1125},
    {"Server", &TBeeper::ServerBursts, 2, "Beeper Control : 10 Seconds", 11},
    {"Server", &TBeeper::ServerBursts, 3, "Beeper Control : No Sound", 0},
    {"Client", &TBeeper::ClientBursts, 0, "Beeper Control : Normal", -1},
    {"Client", &TBeeper::ClientBursts, 1, "Beeper Control :  15 Minutes", 1125},
    {"Client", &TBeeper::ClientBursts, 2, "Beeper Control : 10 Seconds", 12},
    {"Client", &TBeeper::ClientBursts, 3, "Beeper Control : No Sound", 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Modes, BeeperModes, ::testing::ValuesIn(kModes),
                         [](const auto& info) {
                             return std::string(info.param.program) + "Mode" + std::to_string(info.param.mode);
                         });

TEST(Beeper, TenSecondModeRemindsAfterNineteenMinutes)
{
    test::RecordingTones tones;
    TBeeper beeper(tones);
    beeper.setMode(2);
    std::vector<int> beeps;
    for (int t = 1; t <= 2300; ++t)
        if (beeper.tick(true).beep)
            beeps.push_back(t);
    // 11 s burst, 9 beeps 1126 s after it, the next 9 one period (1136 s) later.
    std::vector<int> want;
    for (int t = 1; t <= 11; ++t)
        want.push_back(t);
    for (int t = 11 + 1126; t <= 11 + 1134; ++t)
        want.push_back(t);
    for (int t = 11 + 1136 + 1126; t <= 11 + 1136 + 1134; ++t)
        want.push_back(t);
    EXPECT_EQ(beeps, want);
}

TEST(Beeper, PanelAndFrequencyAlternate)
{
    test::RecordingTones tones;
    TBeeper beeper(tones);
    beeper.setMode(2);
    // Each tick flips the panel and the frequency, starting from red at 500 Hz on the first tick
    // of an alarm.
    const TBeeper::Tick a = beeper.tick(true), b = beeper.tick(true), c = beeper.tick(true);
    EXPECT_EQ(a.panel, PanelColour::Red);
    EXPECT_EQ(a.frequencyHz, 500);
    EXPECT_EQ(b.panel, PanelColour::Yellow);
    EXPECT_EQ(b.frequencyHz, 1000);
    EXPECT_EQ(c.panel, PanelColour::Red);
    EXPECT_EQ(tones.tones, (std::vector<int>{500, 1000, 500}));
}

TEST(Beeper, AcknowledgedAlarmResetsTheBurst)
{
    test::RecordingTones tones;
    TBeeper beeper(tones);
    beeper.setMode(2);
    for (int t = 0; t < 30; ++t)
        beeper.tick(true);
    // The 31st second falls 20 seconds into the period after the 11-second burst, well before the
    // reminder at 1126, so it is silent.
    EXPECT_FALSE(beeper.tick(true).beep);
    const TBeeper::Tick quiet = beeper.tick(false);
    EXPECT_FALSE(quiet.beep);
    EXPECT_EQ(quiet.panel, PanelColour::Normal);
    // tick(false) clears the burst counter and switches the speaker off, so the next alarm starts
    // from the beginning.
    EXPECT_EQ(beeper.burstCounter(), 0);
    EXPECT_GT(tones.speakerOffs, 0);
    // A new alarm starts a new burst, from red.
    const TBeeper::Tick again = beeper.tick(true);
    EXPECT_TRUE(again.beep);
    EXPECT_EQ(again.panel, PanelColour::Red);
}

TEST(Beeper, NoSoundStillFlashesAndModeOutsideRangeIsIgnored)
{
    test::RecordingTones tones;
    TBeeper beeper(tones);
    beeper.setMode(3);
    beeper.setMode(7);
    beeper.setMode(-1);
    // Modes 7 and -1 lie outside 0..3 and leave the previously set mode 3 in place.
    EXPECT_EQ(beeper.mode(), 3);
    EXPECT_EQ(beeper.tick(true).panel, PanelColour::Red);
    EXPECT_EQ(beeper.tick(true).panel, PanelColour::Yellow);
    EXPECT_TRUE(tones.tones.empty());
}

TEST(Beeper, NoAlarmNeverBeeps)
{
    test::RecordingTones tones;
    TBeeper beeper(tones);
    for (int t = 0; t < 3000; ++t)
        EXPECT_FALSE(beeper.tick(false).beep);
    EXPECT_TRUE(tones.tones.empty());
}

}  // namespace
}  // namespace gv
