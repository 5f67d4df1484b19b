// The Distortion's audio unit: its parameters, each driving one setter of the
// kernel.
#pragma once

#include "src/components/Distortion/DistortionAudioData_COMP.h"
#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

namespace QZ::VANE::COMP {

// Connects the six knob parameters of the pedal to its kernel. Each alias fixes one kernel setter
// at compile time, and each private member is one such adaptor. registerParameters, run on this
// unit, hands the members' addresses to the parameter list, so they must stay in place for as long
// as the parameters are used.
class DistortionAU : public KernelAU<DistortionAU, DistortionAudioData> {
public:
    // One adaptor class per parameter.
    using m_aToneAdaptorAdaptor = KernelSetterAdaptor<DistortionAudioData, float, &QZ::DSP::Distortion::setParamTone>;
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<DistortionAudioData, float, &QZ::DSP::Distortion::setParamVolume>;
    using m_aDistortionAdaptorAdaptor = KernelSetterAdaptor<DistortionAudioData, float, &QZ::DSP::Distortion::setParamDrive>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<DistortionAudioData, float, &QZ::DSP::Distortion::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<DistortionAudioData, float, &QZ::DSP::Distortion::setParamMid>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<DistortionAudioData, float, &QZ::DSP::Distortion::setParamTreble>;

    void registerParameters() override;

private:
    m_aToneAdaptorAdaptor m_aToneAdaptor;
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    // The parameter shown as "Distortion" drives setParamDrive; the other five share their name
    // with their setter.
    m_aDistortionAdaptorAdaptor m_aDistortionAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
};

} // namespace QZ::VANE::COMP
