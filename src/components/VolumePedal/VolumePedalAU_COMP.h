// The volume pedal's audio unit: "Pedal", "Volume", "Min Volume" and
// "Half Volume", each handed to its SmoothVolume setter as it is.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/VolumePedal/VolumePedalAudioData_COMP.h"

namespace QZ::VANE::COMP {

class VolumePedalAU : public DSPWrappingAU<VolumePedalAU, VolumePedalAudioData> {
public:
    void registerParameters() override;

private:
    using Kernel = QZ::DSP::SmoothVolume;
    using m_aPedalAdaptorAdaptor = KernelSetterAdaptor<VolumePedalAudioData, float, &Kernel::setParamPedal>;
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<VolumePedalAudioData, float, &Kernel::setParamVolume>;
    using m_aMinAdaptorAdaptor = KernelSetterAdaptor<VolumePedalAudioData, float, &Kernel::setParamMin>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<VolumePedalAudioData, float, &Kernel::setParamMid>;

    m_aPedalAdaptorAdaptor m_aPedalAdaptor;
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aMinAdaptorAdaptor m_aMinAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
};

} // namespace QZ::VANE::COMP
