/*
 * Drives the alarm beeper one tick per second. setMode resets the counters. While the alarm lasts,
 * tick swaps the panel colour on every call, plays the initial burst and then the reminders of
 * each period. When the alarm clears, tick resets the burst and turns the speaker off.
 */
#include "common/Beeper.h"

namespace gv {

void TBeeper::setMode(int mode)
{
    // An out-of-range mode leaves the mode and both counters untouched.
    if (mode < 0 || mode >= ModeCount)
        return;
    m_mode = mode;
    m_burst = burstStart();
    m_period = 0;
}

QString TBeeper::caption(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Beeper Control :  15 Minutes");
    case 2:
        return QStringLiteral("Beeper Control : 10 Seconds");
    case 3:
        return QStringLiteral("Beeper Control : No Sound");
    default:
        return QStringLiteral("Beeper Control : Normal");
    }
}

int TBeeper::burstLength(int mode) const
{
    return mode >= 0 && mode < ModeCount ? m_bursts[std::size_t(mode)] : 0;
}

TBeeper::Tick TBeeper::tick(bool alarmState)
{
    Tick out;
    if (!alarmState) {
        // The reset and speakerOff run only when a burst or colour is still pending, so quiet
        // ticks do not keep switching the speaker off.
        if (m_burst != burstStart() || m_red) {
            m_burst = burstStart();
            m_red = false;
            m_tones.speakerOff();
        }
        return out;
    }

    m_red = !m_red;
    out.panel = m_red ? PanelColour::Red : PanelColour::Yellow;
    out.frequencyHz = m_red ? LowHz : HighHz;

    // Mode 3 keeps toggling the panel but never sounds.
    if (m_mode == 3) {
        // No sound at all.
    } else if (m_burst < burstLength(m_mode)) {
        out.beep = true;
        ++m_burst;
        m_period = 0;
    } else {
        ++m_period;
        out.beep = m_period >= ReminderFirst && m_period <= ReminderLast;
        if (m_period > PeriodWrap)
            m_period = 0;
    }

    if (out.beep)
        m_tones.tone(out.frequencyHz, BeepMs);
    else
        m_tones.speakerOff();
    return out;
}

}  // namespace gv
