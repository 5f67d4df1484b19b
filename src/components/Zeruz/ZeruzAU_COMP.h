// The Zeruz Amp's audio unit: eleven parameters, each driving one setter of the kernel.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/Zeruz/ZeruzAudioData_COMP.h"

namespace QZ::VANE::COMP {

// Ties eleven parameters to the VaneZeruz kernel, one adaptor type for each setter. Because the
// setter is part of the type, two parameters cannot be swapped by accident through a run-time
// value; only an edit to an alias changes the target. The aliases are types in spite of their m_
// prefix.
class ZeruzAU : public TubeAmpAU<ZeruzAU, ZeruzAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVol1AdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamVolume1>;
    using m_aVol2AdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamVolume2>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamMid>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamTreble>;
    using m_aPresenceAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamPresence>;
    using m_aPowerAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, bool, &QZ::DSP::VaneZeruz::setParamHz>;
    using m_aVariacAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamVariac>;
    using m_aSagAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamSag>;
    using m_aResponseAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamResponse>;
    using m_aBiasAdaptorAdaptor = KernelSetterAdaptor<ZeruzAudioData, float, &QZ::DSP::VaneZeruz::setParamBias>;

    // The override is where the adaptor members below are to be tied to named parameters.
    void registerParameters() override;

    // Gives direct, writable access to the inherited copy; changes made through it do not pass
    // through the adaptors.
    ZeruzAudioData& internalCopy() { return m_aInternalCopy; }

private:
    // The adaptors are held by value, so they live and die with the unit.
    m_aVol1AdaptorAdaptor m_aVol1Adaptor;
    m_aVol2AdaptorAdaptor m_aVol2Adaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aPresenceAdaptorAdaptor m_aPresenceAdaptor;
    // The only bool among the adaptors: it feeds setParamHz, where the others pass a float.
    m_aPowerAdaptorAdaptor m_aPowerAdaptor;
    m_aVariacAdaptorAdaptor m_aVariacAdaptor;
    m_aSagAdaptorAdaptor m_aSagAdaptor;
    m_aResponseAdaptorAdaptor m_aResponseAdaptor;
    m_aBiasAdaptorAdaptor m_aBiasAdaptor;
};

} // namespace QZ::VANE::COMP
