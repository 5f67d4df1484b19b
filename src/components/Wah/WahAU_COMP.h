// The Wahwah Pedal's audio unit: the pedal, the filter mode, the dry level
// and the three pedal curves (frequency, resonance, level), each passed to
// its kernel setter unchanged.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Wah/WahAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

void Conv0_10dB(float x, std::string& text, Component* component);      // "%2.2f dB" of 10x
void Conv06_095(float x, std::string& text, Component* component);      // "%2.2f" of 0.35x + 0.6
void Conv50_100dB_Hz(float x, std::string& text, Component* component); // note 50x + 50 in Hz
void Conv70_120dB_Hz(float x, std::string& text, Component* component); // note 50x + 70 in Hz
void ConvDry(float x, std::string& text, Component* component);         // the dry gain in dB, or "-Inf dB"

class WahAU : public DSPWrappingAU<WahAU, WahAudioData> {
public:
    void registerParameters() override;

private:
    using K = QZ::DSP::WahWah;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<WahAudioData, float, Setter>;

    FloatAdaptor<&K::setParamPedal> m_aPedalAdaptorAdaptor;
    FloatAdaptor<&K::setParamLpBpHp> m_aLpBpHpAdaptorAdaptor;
    FloatAdaptor<&K::setParamDry> m_aDryAdaptorAdaptor;
    FloatAdaptor<&K::setParamPitchMin> m_aPitchMinAdaptorAdaptor;
    FloatAdaptor<&K::setParamPitchMid> m_aPitchMidAdaptorAdaptor;
    FloatAdaptor<&K::setParamPitchMax> m_aPitchMaxAdaptorAdaptor;
    FloatAdaptor<&K::setParamResMin> m_aResMinAdaptorAdaptor;
    FloatAdaptor<&K::setParamResMid> m_aResMidAdaptorAdaptor;
    FloatAdaptor<&K::setParamResMax> m_aResMaxAdaptorAdaptor;
    FloatAdaptor<&K::setParamLvlMin> m_aLvlMinAdaptorAdaptor;
    FloatAdaptor<&K::setParamLvlMid> m_aLvlMidAdaptorAdaptor;
    FloatAdaptor<&K::setParamLvlMax> m_aLvlMaxAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
