// The limiter's audio unit: "Limit", "Release Time", "Hold Time" and
// "Volume" for the kernel's setters, and the "Lamp" read-out.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"
#include "src/components/Limiter/LimiterAudioData_COMP.h"

namespace QZ::VANE::COMP {

// Four adaptors each carry a float to one kernel setter, while the lamp's adaptor is bound to a
// getter of the audio data. The display texts are chosen at registration, not here.
class LimiterAU : public DSPWrappingAU<LimiterAU, LimiterAudioData> {
public:
    void registerParameters() override;

private:
    using Kernel = QZ::DSP::VaneLimiter;
    using m_aLimitAdaptorAdaptor = KernelSetterAdaptor<LimiterAudioData, float, &Kernel::setParamLimit>;
    using m_aReleaseAdaptorAdaptor = KernelSetterAdaptor<LimiterAudioData, float, &Kernel::setParamRelease>;
    using m_aHoldAdaptorAdaptor = KernelSetterAdaptor<LimiterAudioData, float, &Kernel::setParamHold>;
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<LimiterAudioData, float, &Kernel::setParamVolume>;
    using m_aLampAdaptorAdaptor = ReadOutAdaptor<LimiterAudioData, &LimiterAudioData::getLamp>;

    // registerParameters passes out the addresses of these adaptors, so they are members and not
    // locals: they have to outlast that call.
    m_aLimitAdaptorAdaptor m_aLimitAdaptor;
    m_aReleaseAdaptorAdaptor m_aReleaseAdaptor;
    m_aHoldAdaptorAdaptor m_aHoldAdaptor;
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    // Bound to LimiterAudioData::getLamp, which asks the kernel for its limiting state; no kernel
    // setter is named for it.
    m_aLampAdaptorAdaptor m_aLampAdaptor;
};

} // namespace QZ::VANE::COMP
