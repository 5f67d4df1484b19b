// The ProFilter's audio unit: Frequency, Resonance, Slope and Mode, each
// passed to its kernel setter unchanged.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/ProFilter/ProFilterAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// "%4.0f Hz" of the cutoff 50 * 200^x.
void freq_disp(float x, std::string& text, Component* component);
// "%3.0f%% 2 Pole / %3.0f%% 4 Pole".
void slope_disp(float x, std::string& text, Component* component);
// The mode fade, as ConvLpBpHp.
void mode_disp(float x, std::string& text, Component* component);

class ProFilterAU : public DSPWrappingAU<ProFilterAU, ProFilterAudioData> {
public:
    void registerParameters() override;

private:
    using K = QZ::DSP::FourPoleFilter;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<ProFilterAudioData, float, Setter>;

    FloatAdaptor<&K::setParamCutOff> m_aFreqAdaptorAdaptor;
    FloatAdaptor<&K::setParamResonance> m_aResoAdaptorAdaptor;
    FloatAdaptor<&K::setParamCrossFade24> m_aSlopeAdaptorAdaptor;
    FloatAdaptor<&K::setParamCrossFadeLBH> m_aLBHAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
