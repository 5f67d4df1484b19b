// The amp analyser's audio unit: publishes the modulator "Input Trigger"
// (1 while the input is above -30 dB and for 0.1 s after).
#pragma once

#include "src/components/AmpAnalyser/AmpAnalyserAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"

namespace QZ::VANE::COMP {

class AmpAnalyserAU : public DSPWrappingAU<AmpAnalyserAU, AmpAnalyserAudioData> {
public:
    void registerModulators() override;
    void setSampleRate(float sampleRate, int controlPeriod) override;

    static int doBuffer(ComponentAudioData* data, AudioSystemData* system, int frames);
    static void onControlRate(ComponentAudioData* data, AudioSystemData* system);

private:
    Modulator m_aInputTrigger;
};

} // namespace QZ::VANE::COMP
