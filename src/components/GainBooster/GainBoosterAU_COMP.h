// The Gain Booster's audio unit: its parameters, each driving one setter of the
// kernel.
#pragma once

#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/GainBooster/GainBoosterAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// The boost in decibels, 30 x value: "+15.0dB" at 0.5, " +0.0dB" at 0.
void boost_disp(float value, std::string& text, Component* component);

class GainBoosterAU : public KernelAU<GainBoosterAU, GainBoosterAudioData> {
public:
    // One adaptor class per parameter.
    using m_aBoostAdaptorAdaptor = KernelSetterAdaptor<GainBoosterAudioData, float, &QZ::DSP::GainBoost::setParamGain>;

    void registerParameters() override;

private:
    m_aBoostAdaptorAdaptor m_aBoostAdaptor;
};

} // namespace QZ::VANE::COMP
