// The Demon's audio unit: its parameters, each driving one setter of the
// kernel, and the read-only drive lamp.
#pragma once

#include "src/components/Demon/DemonAudioData_COMP.h"
#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

namespace QZ::VANE::COMP {

// Ties each parameter to one kernel setter at compile time: the setter is a template argument of
// the adaptor's type, so every alias is a class of its own. The float setters are interchangeable
// to the compiler, so pairing an alias with the wrong one would still build and only show as a
// knob moving the wrong control.
class DemonAU : public KernelAU<DemonAU, DemonAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamVolume>;
    using m_aGainAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamGain>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamMid>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamTreble>;
    using m_aScoopAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, bool, &QZ::DSP::Demon::setParamScoop>;
    using m_aBottomFAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamBottomF>;
    using m_aBoostFAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamBoostF>;
    using m_aBassFAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamBassF>;
    using m_aMidFAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamMidF>;
    using m_aTrebleFAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamTrebleF>;
    using m_aBrightFAdaptorAdaptor = KernelSetterAdaptor<DemonAudioData, float, &QZ::DSP::Demon::setParamBrightF>;
    using m_aLampAdaptorAdaptor = KernelLampAdaptor<DemonAudioData, &QZ::DSP::Demon::displayDriveLamp>;

    // Hands out the addresses of the adaptors below, which is why they are members: they last as
    // long as the unit does.
    void registerParameters() override;

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aGainAdaptorAdaptor m_aGainAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    // The one bool adaptor; its value type must agree with both the setter and
    // registerParameter<bool>.
    m_aScoopAdaptorAdaptor m_aScoopAdaptor;
    // From here to the bright frequency come the trimmers that only the big panel binds.
    m_aBottomFAdaptorAdaptor m_aBottomFAdaptor;
    m_aBoostFAdaptorAdaptor m_aBoostFAdaptor;
    m_aBassFAdaptorAdaptor m_aBassFAdaptor;
    m_aMidFAdaptorAdaptor m_aMidFAdaptor;
    m_aTrebleFAdaptorAdaptor m_aTrebleFAdaptor;
    m_aBrightFAdaptorAdaptor m_aBrightFAdaptor;
    // Differs from the others in direction: it is built on the kernel's displayDriveLamp instead
    // of a setter, so the value comes out of the kernel for display.
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
