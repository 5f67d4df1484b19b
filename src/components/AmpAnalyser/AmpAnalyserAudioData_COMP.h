// The amp analyser's audio state: the noise-gate kernel, used only as a
// level detector.
#pragma once

#include "dsp/src/NoiseGate_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class AmpAnalyserAudioData : public DSPWrappingAudioData<QZ::DSP::NoiseGate, 2, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // Stores rate and period in the kernel (when they differ) and applies the
    // fixed detector settings.
    void setSampleRate(float sampleRate, int controlPeriod);

    // Audio thread: the detector follows the input; the audio passes unchanged.
    void process(int frames);
    // Audio thread: the kernel's tick, then "Input Trigger" = 1 while the
    // detector is not closed.
    void onControlRate();
};

} // namespace QZ::VANE::COMP
