// The Rotator's audio unit: fourteen parameters on the rotary speaker kernel.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Rotator/RotatorAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// "Fast" from 0.5, else "Slow".
void slow_fast(float x, std::string& text, Component* component);
// "Bass", " 40 Bass", "Center", " 50 Treble", "Treble".
void bass_to_treble(float x, std::string& text, Component* component);

namespace DETAIL {
// A switch reaches its kernel setter as 0 or 1.
template <auto Setter>
void rotatorSwitch(QZ::DSP::Rotator& kernel, bool on)
{
    (kernel.*Setter)(on ? 1.0f : 0.0f);
}
} // namespace DETAIL

class RotatorAU : public DSPWrappingAU<RotatorAU, RotatorAudioData> {
public:
    // The kernel's filter-table look-ups take 6.283 / fs as their scale.
    void init() override;
    void registerParameters() override;
    // Cabinet tone on, fully wet.
    void initParameters() override;

private:
    using K = QZ::DSP::Rotator;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<RotatorAudioData, float, Setter>;
    template <auto Setter>
    using SwitchAdaptor = KernelAdaptor<ValueAdaptor<bool>, RotatorAudioData, &DETAIL::rotatorSwitch<Setter>>;

    SwitchAdaptor<&K::setParamSlowFast> m_aSlowFastAdaptorAdaptor;
    FloatAdaptor<&K::setParamBalance> m_aBalanceAdaptorAdaptor;
    FloatAdaptor<&K::setParamPan> m_aPanAdaptorAdaptor;
    FloatAdaptor<&K::setParamDistance> m_aDistanceAdaptorAdaptor;
    FloatAdaptor<&K::setParamTrblSlow> m_aTrblSlowAdaptorAdaptor;
    FloatAdaptor<&K::setParamTrblFast> m_aTrblFastAdaptorAdaptor;
    FloatAdaptor<&K::setParamTrblAccel> m_aTrblAccelAdaptorAdaptor;
    FloatAdaptor<&K::setParamTrblSpread> m_aTrblSpreadAdaptorAdaptor;
    FloatAdaptor<&K::setParamBassSlow> m_aBassSlowAdaptorAdaptor;
    FloatAdaptor<&K::setParamBassFast> m_aBassFastAdaptorAdaptor;
    FloatAdaptor<&K::setParamBassAccel> m_aBassAccelAdaptorAdaptor;
    FloatAdaptor<&K::setParamBassSpread> m_aBassSpreadAdaptorAdaptor;
    SwitchAdaptor<&K::setParamCabinetTone> m_aCabinetToneAdaptorAdaptor;
    FloatAdaptor<&K::setParamWet> m_aWetAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
