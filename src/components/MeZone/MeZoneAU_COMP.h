// The MeZone's audio unit: its parameters, each driving one setter of the
// kernel.
#pragma once

#include "src/components/Framework/KernelAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/MeZone/MeZoneAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// The MeZone's knob texts. They are labels of the panel's scales: the
// kernel's own mappings of the same values differ (Volume reads -20 to +20 dB
// while its gain runs from -45.5 to -5.5 dB, for example).
void mezone_volume(float value, std::string& text, Component* component);    // "-20.0dB" .. "+20.0dB"
void mezone_boost(float value, std::string& text, Component* component);     // "-15.0dB" .. "+15.0dB"
void mezone_freq(float value, std::string& text, Component* component);      // " 200 Hz" .. "5000 Hz"
void mezone_dist(float value, std::string& text, Component* component);      // " +0.0dB" .. "+40.0dB"
void mezone_prebass(float value, std::string& text, Component* component);   // "-48.0dB" .. " +0.0dB"
void mezone_premid(float value, std::string& text, Component* component);    // " 250 Hz" .. "1000 Hz"
void mezone_pretreble(float value, std::string& text, Component* component); // "-40.0dB" .. " +0.0dB"

class MeZoneAU : public KernelAU<MeZoneAU, MeZoneAudioData> {
public:
    // One adaptor class per parameter.
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamVolume>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamBass>;
    using m_aMidAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamMid>;
    using m_aMidFreqAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamMidFreq>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamTreble>;
    using m_aDistortionAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamDistortion>;
    using m_aPreBassAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamPreBass>;
    using m_aPreMidQAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamPreMidQ>;
    using m_aPreMidFreqAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamPreMidFreq>;
    using m_aPreTrebleAdaptorAdaptor = KernelSetterAdaptor<MeZoneAudioData, float, &QZ::DSP::Zone::setParamPreTreble>;

    void registerParameters() override;

private:
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aMidAdaptorAdaptor m_aMidAdaptor;
    m_aMidFreqAdaptorAdaptor m_aMidFreqAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aDistortionAdaptorAdaptor m_aDistortionAdaptor;
    m_aPreBassAdaptorAdaptor m_aPreBassAdaptor;
    m_aPreMidQAdaptorAdaptor m_aPreMidQAdaptor;
    m_aPreMidFreqAdaptorAdaptor m_aPreMidFreqAdaptor;
    m_aPreTrebleAdaptorAdaptor m_aPreTrebleAdaptor;
};

} // namespace QZ::VANE::COMP
