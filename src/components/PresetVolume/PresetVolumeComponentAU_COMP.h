// The preset volume's audio unit: no parameters (Audio Out's "Preset Volume"
// and "Learn Volume" reach the audio data), the gain and its ramp.
#pragma once

#include "src/components/Framework/AudioComponentAU_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponentAudioData_COMP.h"

namespace QZ::VANE::COMP {

struct AudioSystemData;

class PresetVolumeComponentAU : public AudioComponentAU<PresetVolumeComponentAU, PresetVolumeComponentAudioData> {
public:
    using D = PresetVolumeComponentAudioData;

    void setSampleRate(float sampleRate, int controlPeriod) override;
    ControllerRateFunction getControllerRateFunction() const override { return &onControlRate; }

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);
};

} // namespace QZ::VANE::COMP
