// The DA Rir's audio unit: twelve parameters, each driving one setter of the kernel; the normal volume, the tone cut and the tremolo depth start at 0.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/AC30/AC30AudioData_COMP.h"
#include <string>

namespace QZ::VANE::COMP {

// "%2.2f Hz" of 5 x + 2: the tremolo rate the kernel runs at.
void AC30_TremSpeed(float value, std::string& text, Component* component);

// The kernel setter is a template argument of each adaptor type, so the pairing of parameter and
// setter is fixed at compile time. A new parameter needs an alias, a member and a
// registerParameter call, and the three belong together.
class AC30AU : public TubeAmpAU<AC30AU, AC30AudioData> {
public:
    // One adaptor class per parameter.
    using m_aNormalVolumeAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamNormalVolume>;
    using m_aBrilliantAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamBrilliantVolume>;
    using m_aTrebleAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamTreble>;
    using m_aBassAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamBass>;
    using m_aToneCutAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamToneCut>;
    using m_aTremoloSpeedAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamTremoloSpeed>;
    using m_aTremoloDepthAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamTremoloDepth>;
    using m_aHzAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, bool, &QZ::DSP::VaneAC30::setParamHz>;
    using m_aVariacAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamVariac>;
    using m_aSagAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamSag>;
    using m_aResponseAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamResponse>;
    using m_aBiasAdapterAdaptor = KernelSetterAdaptor<AC30AudioData, float, &QZ::DSP::VaneAC30::setParamBias>;

    // Hands out the addresses of the adaptor members below, so these must stay in place as long as
    // the registered parameters use them.
    void registerParameters() override;
    // Relies on registerParameters having run, since it finds the parameters by name.
    void initParameters() override;

    // Returns a reference to the inherited object, so whatever the caller changes through it
    // changes this unit's own state.
    AC30AudioData& internalCopy() { return m_aInternalCopy; }

private:
    // The order of these members has no bearing on presets; the order of the calls in
    // registerParameters decides that.
    m_aNormalVolumeAdapterAdaptor m_aNormalVolumeAdapter;
    m_aBrilliantAdapterAdaptor m_aBrilliantAdapter;
    m_aTrebleAdapterAdaptor m_aTrebleAdapter;
    m_aBassAdapterAdaptor m_aBassAdapter;
    m_aToneCutAdapterAdaptor m_aToneCutAdapter;
    m_aTremoloSpeedAdapterAdaptor m_aTremoloSpeedAdapter;
    m_aTremoloDepthAdapterAdaptor m_aTremoloDepthAdapter;
    // The one bool among the adaptors, registered as "Power" with the ID "Hz" and flagged as a
    // switch.
    m_aHzAdapterAdaptor m_aHzAdapter;
    m_aVariacAdapterAdaptor m_aVariacAdapter;
    m_aSagAdapterAdaptor m_aSagAdapter;
    m_aResponseAdapterAdaptor m_aResponseAdapter;
    m_aBiasAdapterAdaptor m_aBiasAdapter;
};

} // namespace QZ::VANE::COMP
