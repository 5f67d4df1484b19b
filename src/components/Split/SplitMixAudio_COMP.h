// Split Mix's audio unit: the shared mix engine at gain scale 2 (two copies
// of the input), with "Pan A", "Pan B", "Crossfade", "Dual Mono" and
// "Invert Phase".
#pragma once

#include "src/components/Split/SplitMixAudioData_COMP.h"
#include "src/components/SplitBase/SplitMixAUBase_COMP.h"

namespace QZ::VANE::COMP {

class SplitMixAudio : public SplitMixAUBase<SplitMixAudio, SplitMixAudioData> {
public:
    // The version stamp of "Invert Phase" (year 5, month 3, day 2, 16:52).
    static constexpr uint32_t kInvertPhaseStamp = 503021652u;

    void registerParameters() override;

private:
    using m_aDualMonoAdaptorAdaptor = KernelSetterAdaptor<SplitMixAudioData, bool, &Mixer::setDualMono>;
    m_aDualMonoAdaptorAdaptor m_aDualMonoAdaptor;
};

} // namespace QZ::VANE::COMP
