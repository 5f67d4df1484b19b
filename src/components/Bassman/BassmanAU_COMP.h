// The Videdavu's audio unit: eleven parameters, each driving one setter of the kernel.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/Bassman/BassmanAudioData_COMP.h"

namespace QZ::VANE::COMP {

// Turns parameter changes into kernel calls through adaptors that carry their setter as a template
// argument. The target is therefore fixed at compile time, and two adaptors of the same value type
// are still different classes.
class BassmanAU : public TubeAmpAU<BassmanAU, BassmanAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVol1AdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamVolBright>;
    using m_aVol2AdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamVolNormal>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamMid>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamTreble>;
    using m_aPresenceAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamPresence>;
    using m_aPowerAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, bool, &QZ::DSP::VaneBassman::setParamHz>;
    using m_aVariacAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamVariac>;
    using m_aSagAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamSag>;
    using m_aResponseAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamResponse>;
    using m_aBiasAdaptorAdaptor = KernelSetterAdaptor<BassmanAudioData, float, &QZ::DSP::VaneBassman::setParamBias>;

    // Passes the addresses of the adaptors below to the parameters, so the unit must stay where it
    // is in memory while those parameters exist.
    void registerParameters() override;

    // Gives access to the unit's own data object rather than a copy: changes made through the
    // reference act on the unit, and the reference must not outlive it.
    BassmanAudioData& internalCopy() { return m_aInternalCopy; }

private:
    // The order of these members does not set the parameter order; the calls in registerParameters
    // do.
    m_aVol1AdaptorAdaptor m_aVol1Adaptor;
    m_aVol2AdaptorAdaptor m_aVol2Adaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aPresenceAdaptorAdaptor m_aPresenceAdaptor;
    // Takes a bool where the other adaptors take a float, so it must be registered with
    // registerParameter<bool>.
    m_aPowerAdaptorAdaptor m_aPowerAdaptor;
    m_aVariacAdaptorAdaptor m_aVariacAdaptor;
    m_aSagAdaptorAdaptor m_aSagAdaptor;
    m_aResponseAdaptorAdaptor m_aResponseAdaptor;
    m_aBiasAdaptorAdaptor m_aBiasAdaptor;
};

} // namespace QZ::VANE::COMP
