// The Talk Wah's audio unit: Mouth, Size, Volume and Bright, each passed to
// its kernel setter unchanged. The kernel's other settings (the levels of
// formants 2 and 3, the tone tilt, Size on formant 1 only) keep their
// voicing.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/TalkWah/TalkWahAudioData_COMP.h"

namespace QZ::VANE::COMP {

class TalkWahAU : public DSPWrappingAU<TalkWahAU, TalkWahAudioData> {
public:
    void registerParameters() override;

private:
    using K = QZ::DSP::TalkWah;
    template <auto Setter>
    using FloatAdaptor = KernelSetterAdaptor<TalkWahAudioData, float, Setter>;

    FloatAdaptor<&K::setParamMouth> m_aMouthAdaptorAdaptor;
    FloatAdaptor<&K::setParamSize> m_aSizeAdaptorAdaptor;
    FloatAdaptor<&K::setParamLevel> m_aLevelAdaptorAdaptor;
    KernelSetterAdaptor<TalkWahAudioData, bool, &K::setParamTrbl> m_aTrblAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
