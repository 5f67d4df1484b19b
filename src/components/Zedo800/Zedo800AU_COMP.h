// The Zedo 800's audio unit: twelve parameters, each driving one setter of the kernel.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/TubeAmpAU_COMP.h"
#include "src/components/Zedo800/Zedo800AudioData_COMP.h"

namespace QZ::VANE::COMP {

// Gives each parameter its own adaptor type, with the kernel setter fixed as a template argument.
// Pointing a parameter at another setter therefore means changing its alias, while the member and
// the registration stay as they are. The aliases carry an m_ prefix but are types; the members
// below are the objects.
class Zedo800AU : public TubeAmpAU<Zedo800AU, Zedo800AudioData> {
public:
    // One adaptor class per parameter.
    using m_aPreAmpAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamPreVolume>;
    using m_aMasterVolumeAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamMaster>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamMid>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamTreble>;
    using m_aPresenceAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamPresence>;
    using m_aPowerAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, bool, &QZ::DSP::VaneJCM::setParamHz>;
    using m_aVariacAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamVariac>;
    using m_aSagAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamSag>;
    using m_aResponseAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamResponse>;
    using m_aBiasAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, float, &QZ::DSP::VaneJCM::setParamBias>;
    using m_aBoostAdaptorAdaptor = KernelSetterAdaptor<Zedo800AudioData, bool, &QZ::DSP::VaneJCM::setParamHiGain>;

    // Passes the address of every adaptor member to registerParameter, so the members must stay in
    // place for as long as the parameters are in use.
    void registerParameters() override;

    // Returns a reference to the inherited copy, not a duplicate: what a caller writes through it
    // changes the unit's own data.
    Zedo800AudioData& internalCopy() { return m_aInternalCopy; }

private:
    m_aPreAmpAdaptorAdaptor m_aPreAmpAdaptor;
    m_aMasterVolumeAdaptorAdaptor m_aMasterVolumeAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aPresenceAdaptorAdaptor m_aPresenceAdaptor;
    // Power and Boost are the two bool adaptors; their value type has to match both the setter and
    // the registerParameter<bool> call.
    m_aPowerAdaptorAdaptor m_aPowerAdaptor;
    m_aVariacAdaptorAdaptor m_aVariacAdaptor;
    m_aSagAdaptorAdaptor m_aSagAdaptor;
    m_aResponseAdaptorAdaptor m_aResponseAdaptor;
    m_aBiasAdaptorAdaptor m_aBiasAdaptor;
    // Drives setParamHiGain, although the parameter is shown as "Boost".
    m_aBoostAdaptorAdaptor m_aBoostAdaptor;
};

} // namespace QZ::VANE::COMP
