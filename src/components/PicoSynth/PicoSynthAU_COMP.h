// The harmonic synthesizer's audio unit: twelve parameters on the kernel
// (trigger, four voice levels, gate delay and threshold, the sweep filter,
// bass) and the texts that let the kernel format the value.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/PicoSynth/PicoSynthAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class PicoSynthAU : public DSPWrappingAU<PicoSynthAU, PicoSynthAudioData> {
public:
    void registerParameters() override;

    // Without a component the text stays as it is.
    static void getDelayString(float x, std::string& text, Component* component);
    static void getFrequencyString(float x, std::string& text, Component* component);
    static void getRateString(float x, std::string& text, Component* component);
    static void getParamThresholdString(float x, std::string& text, Component* component);

private:
    using K = QZ::DSP::MicroSynth;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<PicoSynthAudioData, float, Setter>;

    FloatAdaptor<&K::setParamTrig> m_aTrigAdaptorAdaptor;
    FloatAdaptor<&K::setParamSub> m_aSubAdaptorAdaptor;
    FloatAdaptor<&K::setParamDry> m_aDryAdaptorAdaptor;
    FloatAdaptor<&K::setParamOctave> m_aOctaveAdaptorAdaptor;
    FloatAdaptor<&K::setParamSquare> m_aSquareAdaptorAdaptor;
    FloatAdaptor<&K::setParamDelay> m_aDelayAdaptorAdaptor;
    FloatAdaptor<&K::setParamResonance> m_aResonanceAdaptorAdaptor;
    FloatAdaptor<&K::setParamStartFreq> m_aStartAdaptorAdaptor;
    FloatAdaptor<&K::setParamStopFreq> m_aStopAdaptorAdaptor;
    FloatAdaptor<&K::setParamRate> m_aRateAdaptorAdaptor;
    KernelSetterAdaptor<PicoSynthAudioData, bool, &K::setParamBass> m_aBassAdaptorAdaptor;
    FloatAdaptor<&K::setParamThreshold> m_aThresholdAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
