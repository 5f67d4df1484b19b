// The TransAmp's audio unit: its parameters, each driving one setter of the
// kernel, and the read-only drive lamp.
#pragma once

#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/SansAmp/SansAmpAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// Fixes at compile time which kernel function each parameter reaches: an alias puts one member
// function pointer into an adaptor type, and one member of that type serves the parameter. Nine
// adaptors carry a value to a setter, seven as float and two as bool, while the lamp adaptor is
// built on displayDriveLamp instead. registerParameters passes the adaptors' addresses on, so they
// are members that live as long as the unit. A new parameter needs an alias, a member and a
// registration call.
class SansAmpAU : public KernelAU<SansAmpAU, SansAmpAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamVolume>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamTreble>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamBass>;
    using m_aDriveAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamDrive>;
    using m_aAmpAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamAmp>;
    using m_aMicPosAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamMicPos>;
    using m_aCleanAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, bool, &QZ::DSP::SansAmp::setParamCleanOn>;
    using m_aCabMicAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, bool, &QZ::DSP::SansAmp::setParamCabOn>;
    using m_aHotAdaptorAdaptor = KernelSetterAdaptor<SansAmpAudioData, float, &QZ::DSP::SansAmp::setParamHot>;
    using m_aLampAdaptorAdaptor = KernelLampAdaptor<SansAmpAudioData, &QZ::DSP::SansAmp::displayDriveLamp>;

    // Sets the parameter order; the order of the members below has no part in it. Lamp, for
    // example, is registered before Amp although its adaptor is declared last.
    void registerParameters() override;
    // "Cab&Mic" is on by default.
    void initParameters() override;

    // "100% Tweed /   0% British" .. "  0% British / 100% California".
    static void ampStringizer(float value, std::string& text, Component* component);
    // "  0% Off-Axis" (on axis) .. "100% Off-Axis", then " 50% Far" .. "100% Far".
    static void micposStringizer(float value, std::string& text, Component* component);

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aDriveAdaptorAdaptor m_aDriveAdaptor;
    m_aAmpAdaptorAdaptor m_aAmpAdaptor;
    m_aMicPosAdaptorAdaptor m_aMicPosAdaptor;
    // The bool adaptors match setters that take a bool, and they are registered with
    // registerParameter<bool>.
    m_aCleanAdaptorAdaptor m_aCleanAdaptor;
    m_aCabMicAdaptorAdaptor m_aCabMicAdaptor;
    m_aHotAdaptorAdaptor m_aHotAdaptor;
    // Registered as a float parameter like the knobs, then made read-only through its ID "L".
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
