// The Cat's audio unit: its parameters, each driving one setter of the
// kernel, and the read-only drive lamp.
#pragma once

#include "src/components/Cat/CatAudioData_COMP.h"
#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

namespace QZ::VANE::COMP {

// Ties each of the Cat's parameters to one kernel function through an adaptor class that takes the
// function as a template argument, so the pairing is fixed at compile time. Seven of the adaptors
// carry a float to a setter; the lamp's is built on displayDriveLamp instead, yet is registered
// like the others and made read-only afterwards.
class CatAU : public KernelAU<CatAU, CatAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamVolume>;
    using m_aDistortionAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamDistortion>;
    using m_aFilterAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamFilter>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamBass>;
    using m_aBallsAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamBalls>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamTreble>;
    using m_aToneAdaptorAdaptor = KernelSetterAdaptor<CatAudioData, float, &QZ::DSP::Cat::setParamTone>;
    using m_aLampAdaptorAdaptor = KernelLampAdaptor<CatAudioData, &QZ::DSP::Cat::displayDriveLamp>;

    void registerParameters() override;

private:
    // registerParameters passes the address of this and the adaptors below to the registration, so
    // they are held by value and live as long as the unit does.
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aDistortionAdaptorAdaptor m_aDistortionAdaptor;
    m_aFilterAdaptorAdaptor m_aFilterAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aBallsAdaptorAdaptor m_aBallsAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aToneAdaptorAdaptor m_aToneAdaptor;
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
