// The audio unit of the "Studio Reverb": seven parameters driving the room
// reverb kernel, whose rings and pre-delay lie in the unit's memory.
#pragma once

#include "src/components/Framework/DelayStorageAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/StudioReverb/StudioReverbAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class StudioReverbAU : public DelayStorageAU<StudioReverbAU, StudioReverbAudioData> {
public:
    using K = QZ::DSP::VaneFreeverb;
    // One adaptor class per parameter, in the order of registration.
    using m_aWetAdaptorAdaptor = KernelSetterAdaptor<StudioReverbAudioData, float, &K::setWet>;
    using m_aTimeAdaptorAdaptor = KernelSetterAdaptor<StudioReverbAudioData, float, &K::setPreDelay>;
    using m_aSizeAdaptorAdaptor = KernelSetterAdaptor<StudioReverbAudioData, float, &K::setRoomSize>;
    using m_aDampingAdaptorAdaptor = KernelSetterAdaptor<StudioReverbAudioData, float, &K::setDamping>;
    using m_aLpfAdaptorAdaptor = KernelSetterAdaptor<StudioReverbAudioData, float, &K::setLowPassFilter>;
    using m_aStereoAdaptorAdaptor = KernelSetterAdaptor<StudioReverbAudioData, float, &K::setStereoSens>;
    using m_aMuteInputAdaptor = KernelSetterAdaptor<StudioReverbAudioData, bool, &K::setParamInputMute>;

    void registerParameters() override;
    void initParameters() override;

    // "%3.0f ms" of 186 x.
    static void predelay(float x, std::string& text, Component* component);

    StudioReverbAudioData& internalCopy() { return m_aInternalCopy; }

private:
    m_aWetAdaptorAdaptor m_aWetAdaptor;
    m_aTimeAdaptorAdaptor m_aTimeAdaptor;
    m_aSizeAdaptorAdaptor m_aSizeAdaptor;
    m_aDampingAdaptorAdaptor m_aDampingAdaptor;
    m_aLpfAdaptorAdaptor m_aLpfAdaptor;
    m_aStereoAdaptorAdaptor m_aStereoAdaptor;
    m_aMuteInputAdaptor m_aMuteInput;
};

} // namespace QZ::VANE::COMP
