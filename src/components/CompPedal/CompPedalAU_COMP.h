// The stomp compressor's audio unit: "Volume", "Sustain", "Attack",
// "Release" and "Threshold", each handed to its kernel setter as it is.
#pragma once

#include "src/components/CompPedal/CompPedalAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

namespace QZ::VANE::COMP {

// Carries five float parameters to the setters of the compressor kernel. Each adaptor class fixes
// its setter at compile time, and registerParameters links an adaptor object to a name and a
// display text. The conversions shape only that text, so changing one leaves the sound as it is.
class CompPedalAU : public DSPWrappingAU<CompPedalAU, CompPedalAudioData> {
public:
    void registerParameters() override;

private:
    using Data = CompPedalAudioData;
    using Kernel = QZ::DSP::CompressorPedal;
    using m_aVolumeAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamVolume>;
    using m_aSustainAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamSustain>;
    using m_aAttackAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamAttack>;
    using m_aReleaseAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamRelease>;
    using m_aThresholdAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamThreshold>;

    // The adaptors are members because registerParameters hands out their addresses, which have to
    // stay valid while the parameters are in use.
    m_aVolumeAdaptorAdaptor m_aVolumeAdaptor;
    m_aSustainAdaptorAdaptor m_aSustainAdaptor;
    m_aAttackAdaptorAdaptor m_aAttackAdaptor;
    m_aReleaseAdaptorAdaptor m_aReleaseAdaptor;
    m_aThresholdAdaptorAdaptor m_aThresholdAdaptor;
};

} // namespace QZ::VANE::COMP
