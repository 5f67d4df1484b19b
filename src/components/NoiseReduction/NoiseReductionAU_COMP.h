// The noise reduction's audio unit: "Threshold" (read back from the kernel,
// so the knob follows a learning kernel; older presets converted on load),
// "DeHiss", "Release", the "Learn" switch and the "Gate" read-out.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/DataValueAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/KernelSwitchAdaptor_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"
#include "src/components/NoiseReduction/NoiseReductionAudioData_COMP.h"

namespace QZ::VANE::COMP {

class NoiseReductionAU : public DSPWrappingAU<NoiseReductionAU, NoiseReductionAudioData> {
public:
    void registerParameters() override;

private:
    using Data = NoiseReductionAudioData;
    using Kernel = QZ::DSP::NoiseReduction;
    using m_aThresholdAdaptorAdaptor = DataValueAdaptor<Data, &Data::setThreshold, &Data::getThreshold>;
    // Named for the knob's old role; it drives the hiss filter.
    using m_aHoldAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamHissFilter>;
    using m_aReleaseAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamRelease>;
    using m_aLearnAdaptorAdaptor = KernelSwitchAdaptor<Data, &Kernel::setParamLearn, &Kernel::isLearning>;
    using m_aGateAdaptorAdaptor = ReadOutAdaptor<Data, &Data::getGate>;

    m_aThresholdAdaptorAdaptor m_aThresholdAdaptor;
    m_aHoldAdaptorAdaptor m_aHoldAdaptor;
    m_aReleaseAdaptorAdaptor m_aReleaseAdaptor;
    m_aLearnAdaptorAdaptor m_aLearnAdaptor;
    m_aGateAdaptorAdaptor m_aGateAdaptor;
};

} // namespace QZ::VANE::COMP
