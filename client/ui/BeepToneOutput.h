#pragma once

#include "common/ToneOutput.h"

namespace gv::client {

// The desktop's beep for the system beep and for each beeper tone (the
// desktop gives no control over the pitch).
class BeepToneOutput final : public IToneOutput {
public:
    void tone(int frequencyHz, int durationMs) override;
    void systemBeep() override;
    void speakerOff() override {}
};

}  // namespace gv::client
