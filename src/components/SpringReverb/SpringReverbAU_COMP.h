// The audio unit of the "Spring Reverb": seven parameters driving the stereo
// spring kernel, whose rings and lines lie in the unit's memory.
#pragma once

#include "src/components/Framework/DelayStorageAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/SpringReverb/SpringReverbAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class SpringReverbAU : public DelayStorageAU<SpringReverbAU, SpringReverbAudioData> {
public:
    using K = QZ::DSP::VANE_SPRINGREVERB_STEREO::SpringReverb;
    // One adaptor class per parameter, in the order of registration. "Low
    // Damping" is the loop high-pass, "High Damping" the loop low-pass.
    using m_aTimeAdaptorAdaptor = KernelSetterAdaptor<SpringReverbAudioData, float, &K::setParamReverbTime>;
    using m_aDryAdaptorAdaptor = KernelSetterAdaptor<SpringReverbAudioData, float, &K::setParamReverb>;
    using m_aSpringLengthAdaptorAdaptor = KernelSetterAdaptor<SpringReverbAudioData, float, &K::setParamSpringLength>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<SpringReverbAudioData, float, &K::setParamBass>;
    using m_aHpfAdaptorAdaptor = KernelSetterAdaptor<SpringReverbAudioData, float, &K::setParamLowDamping>;
    using m_aLpfAdaptorAdaptor = KernelSetterAdaptor<SpringReverbAudioData, float, &K::setParamHighDamping>;
    using m_aMuteInputAdaptor = KernelSetterAdaptor<SpringReverbAudioData, bool, &K::setParamInputMute>;

    void registerParameters() override;

    // "%.3g s" of the decay 10^(3x - 1) s (0.1 s at 0, 3.16 s at 0.5, 100 s at 1).
    static void reverb_time(float x, std::string& text, Component* component);

    SpringReverbAudioData& internalCopy() { return m_aInternalCopy; }

private:
    m_aTimeAdaptorAdaptor m_aTimeAdaptor;
    m_aDryAdaptorAdaptor m_aDryAdaptor;
    m_aSpringLengthAdaptorAdaptor m_aSpringLengthAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aHpfAdaptorAdaptor m_aHpfAdaptor;
    m_aLpfAdaptorAdaptor m_aLpfAdaptor;
    m_aMuteInputAdaptor m_aMuteInput;
};

} // namespace QZ::VANE::COMP
