#pragma once

#include "common/ToneOutput.h"

#include <vector>

namespace gv::test {

// Keeps every tone, system beep and speaker-off it is asked for.
struct RecordingTones final : IToneOutput {
    std::vector<int> tones;  // frequency of each tone
    int systemBeeps = 0;
    int speakerOffs = 0;
    void tone(int hz, int) override { tones.push_back(hz); }
    void systemBeep() override { ++systemBeeps; }
    void speakerOff() override { ++speakerOffs; }
};

}  // namespace gv::test
