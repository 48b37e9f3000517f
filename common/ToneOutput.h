#pragma once

namespace gv {

// Tones of the alarm beeper ("PC speaker") and the short system beep.
class IToneOutput {
public:
    virtual ~IToneOutput() = default;
    virtual void tone(int frequencyHz, int durationMs) = 0;
    virtual void systemBeep() = 0;
    virtual void speakerOff() = 0;
};

class SilentToneOutput final : public IToneOutput {
public:
    void tone(int, int) override {}
    void systemBeep() override {}
    void speakerOff() override {}
};

}  // namespace gv
