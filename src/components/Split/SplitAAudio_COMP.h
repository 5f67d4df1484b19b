// Split A's audio unit: feeds path A with the split's input, or with its left
// channel on both sides while the Mix's Dual Mono is on.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/Split/SplitPathAudioData_COMP.h"

namespace QZ::VANE::COMP {

class SplitAAudio : public AudioComponentAU<SplitAAudio, SplitAAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
};

} // namespace QZ::VANE::COMP
