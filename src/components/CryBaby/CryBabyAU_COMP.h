// The Cry Wah's audio unit: the pedal (0 heel, 1 toe), passed to the kernel
// unchanged.
#pragma once

#include "src/components/CryBaby/CryBabyAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

namespace QZ::VANE::COMP {

class CryBabyAU : public DSPWrappingAU<CryBabyAU, CryBabyAudioData> {
public:
    void registerParameters() override;

private:
    KernelSetterAdaptor<CryBabyAudioData, float, &QZ::DSP::VaneBaby::setParamPedal> m_aPedalAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
