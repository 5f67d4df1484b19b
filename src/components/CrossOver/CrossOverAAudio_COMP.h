// CrossOver A's audio unit: splits its input into a low and a high band.
// suspend does nothing; resume clears the filter (it switches nothing on).
#pragma once

#include "src/components/CrossOver/CrossOverAAudioData_COMP.h"
#include "src/components/Framework/AudioComponentAU_COMP.h"

namespace QZ::VANE::COMP {

class CrossOverAAudio : public AudioComponentAU<CrossOverAAudio, CrossOverAAudioData> {
public:
    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);

    // The frequency factor, in the live data while plugged in, else in the
    // internal copy; the Mix writes the coefficient again afterwards.
    void setSampleRate(float sampleRate, int controlPeriod) override;
    void suspend() override {}
    void resume() override;
};

} // namespace QZ::VANE::COMP
