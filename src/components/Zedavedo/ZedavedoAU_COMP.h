// The Zedavedo's audio unit: its parameters, each driving one setter of the
// kernel, and the read-only drive lamp.
#pragma once

#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Zedavedo/ZedavedoAudioData_COMP.h"

namespace QZ::VANE::COMP {

// Binds each parameter to the kernel at compile time: the setter is a template argument, so an
// adaptor type can serve only one parameter. Despite their m_ prefix, the names ending in
// AdaptorAdaptor are types, and the matching members below are the objects.
class ZedavedoAU : public KernelAU<ZedavedoAU, ZedavedoAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<ZedavedoAudioData, float, &QZ::DSP::Zedavedo::setParamVolume>;
    using m_aToneAdaptorAdaptor = KernelSetterAdaptor<ZedavedoAudioData, float, &QZ::DSP::Zedavedo::setParamTone>;
    using m_aDriveAdaptorAdaptor = KernelSetterAdaptor<ZedavedoAudioData, float, &QZ::DSP::Zedavedo::setParamDrive>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<ZedavedoAudioData, float, &QZ::DSP::Zedavedo::setParamBass>;
    using m_aBrightAdaptorAdaptor = KernelSetterAdaptor<ZedavedoAudioData, float, &QZ::DSP::Zedavedo::setParamBright>;
    using m_aCleanAdaptorAdaptor = KernelSetterAdaptor<ZedavedoAudioData, float, &QZ::DSP::Zedavedo::setParamClean>;
    using m_aLampAdaptorAdaptor = KernelLampAdaptor<ZedavedoAudioData, &QZ::DSP::Zedavedo::displayDriveLamp>;

    // Hands out the addresses of the adaptor members, so the unit must outlive any use of its
    // parameters. Registration order is set there, not by the order of the members: Clean is
    // registered before Bright but declared after it.
    void registerParameters() override;

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aToneAdaptorAdaptor m_aToneAdaptor;
    m_aDriveAdaptorAdaptor m_aDriveAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aBrightAdaptorAdaptor m_aBrightAdaptor;
    m_aCleanAdaptorAdaptor m_aCleanAdaptor;
    // Unlike its neighbours, this one is built on displayDriveLamp, which is no parameter setter;
    // its parameter is made read-only after registration.
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
