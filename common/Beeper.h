#pragma once

#include "common/ToneOutput.h"

#include <QString>

#include <array>
#include <limits>

namespace gv {

enum class PanelColour { Normal, Red, Yellow };

// The alarm beeper of the server's and the client's monitor, advanced by one
// tick() per second. Modes: 0 "Normal" beeps every second until the alarm is
// acknowledged; 1 and 2 sound an initial burst (its length per program);
// 0..2 then sound a 9-second reminder in every period of 1136 seconds (ticks
// 1126..1134 of the period counter); 3 never beeps. Every alarm tick turns
// the panel red (500 Hz) or yellow (1000 Hz) in turn.
class TBeeper {
public:
    static constexpr int ModeCount = 4;
    static constexpr int ReminderFirst = 1126;
    static constexpr int ReminderLast = 1134;
    static constexpr int PeriodWrap = 1135;  // the counter passing this goes back to 0
    static constexpr int BeepMs = 550;
    static constexpr int LowHz = 500;
    static constexpr int HighHz = 1000;

    // Initial-burst ticks of modes 0..3.
    using Bursts = std::array<int, ModeCount>;
    static constexpr Bursts ServerBursts = {std::numeric_limits<int>::max(), 1125, 11, 12};
    static constexpr Bursts ClientBursts = {std::numeric_limits<int>::max(), 1125, 12, 12};

    struct Tick {
        bool beep = false;
        int frequencyHz = 0;
        PanelColour panel = PanelColour::Normal;
    };

    explicit TBeeper(IToneOutput& tones, const Bursts& bursts = ServerBursts) : m_tones(tones), m_bursts(bursts) {}

    // Ignored outside 0..3.
    void setMode(int mode);
    int mode() const { return m_mode; }
    static QString caption(int mode);
    QString caption() const { return caption(m_mode); }
    // The initial-burst length of a mode (mode 0: without end).
    int burstLength(int mode) const;

    Tick tick(bool alarmState);

    int burstCounter() const { return m_burst; }
    int periodCounter() const { return m_period; }

private:
    int burstStart() const { return m_mode == 3 ? 20 : 0; }

    IToneOutput& m_tones;
    Bursts m_bursts;
    int m_mode = 0;
    int m_burst = 0;
    int m_period = 0;
    bool m_red = false;  // colour of the last alarm tick
};

}  // namespace gv
