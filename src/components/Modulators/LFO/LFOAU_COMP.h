// The LFO's audio unit: seven parameters and the modulator "LFO" ("l"); it
// runs only at control rate.
#pragma once

#include "src/components/Framework/KeptValueAdaptor_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/LFO/LFOAudioData_COMP.h"
#include "src/components/Modulators/ModifierAU_COMP.h"
#include "src/components/Modulators/ModifierAdaptors_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class LFOAU : public ModifierAU<LFOAU, LFOAudioData> {
public:
    LFOAU();

    void registerParameters() override;
    void registerModulators() override;
    void initParameters() override;

    // "Sine" .. "Random"; empty for any other value.
    static void waveformStringizer(float value, std::string& text, Component* component);
    // "%3.2f Hz" free (the rate in effect now), the note value synced; "0.0 Hz"
    // without a component.
    static void rateStringizer(float value, std::string& text, Component* component);
    // "%3.1f Degree" of 180 (2v - 1).
    static void phaseStringizer(float value, std::string& text, Component* component);

private:
    Modulator m_aModulator;
    KeptValueAdaptor<LFOAudioData, bool, &LFOAudioData::setPolarity> m_aPolarityAdaptor;
    KeptValueAdaptor<LFOAudioData, bool, &LFOAudioData::setTempoSync> m_aTempoSyncAdaptor;
    KeptValueAdaptor<LFOAudioData, bool, &LFOAudioData::setTrigger> m_aTriggerAdaptor;
    KeptRangeAdaptor<LFOAudioData, &LFOAudioData::setWaveform> m_aWaveformAdaptor{0.0f, 4.0f};
    KeptValueAdaptor<LFOAudioData, float, &LFOAudioData::setSpeed> m_aRateAdaptor;
    KeptValueAdaptor<LFOAudioData, float, &LFOAudioData::setPhaseOffset> m_aPhaseOffsetAdaptor;
    KeptValueAdaptor<LFOAudioData, bool, &LFOAudioData::setAutoTrigger> m_aAutoTriggerAdaptor;
};

} // namespace QZ::VANE::COMP
