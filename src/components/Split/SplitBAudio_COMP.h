// Split B's audio unit: feeds path B with the signal that entered the split
// (the outputs of the nearest audio component before its master A), or with
// its right channel on both sides while the Mix's Dual Mono is on.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Split/SplitPathAudioData_COMP.h"

namespace QZ::VANE::COMP {

class SplitBAudio : public AudioComponentAU<SplitBAudio, SplitBAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    // Without master both inputs read silence.
    void setupConnections() override;
};

} // namespace QZ::VANE::COMP
