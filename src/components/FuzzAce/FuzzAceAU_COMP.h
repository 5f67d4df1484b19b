// The Fuzz Ace's audio unit: its parameters, each driving one setter of the
// kernel, and the read-only drive lamp.
#pragma once

#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/FuzzAce/FuzzAceAudioData_COMP.h"

namespace QZ::VANE::COMP {

class FuzzAceAU : public KernelAU<FuzzAceAU, FuzzAceAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<FuzzAceAudioData, float, &QZ::DSP::FuzzAce::setParamVolume>;
    using m_aFuzzAdaptorAdaptor = KernelSetterAdaptor<FuzzAceAudioData, float, &QZ::DSP::FuzzAce::setParamFuzz>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<FuzzAceAudioData, float, &QZ::DSP::FuzzAce::setParamBass>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<FuzzAceAudioData, float, &QZ::DSP::FuzzAce::setParamTreble>;
    using m_aLampAdaptorAdaptor = KernelLampAdaptor<FuzzAceAudioData, &QZ::DSP::FuzzAce::displayDriveLamp>;

    void registerParameters() override;

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aFuzzAdaptorAdaptor m_aFuzzAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
