// CrossOver B's audio unit: starts path B with the high band of its master
// A (A's outputs 2/3); without master it reads silence.
#pragma once

#include "src/components/CrossOver/CrossOverBAudioData_COMP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverBAudio : public AudioComponentAU<CrossOverBAudio, CrossOverBAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    void setupConnections() override;
    void suspend() override {}
    void resume() override {}
};

} // namespace QZ::VANE::COMP
