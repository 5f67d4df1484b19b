// The noise gate's audio unit: "Threshold" (kept in the audio data, so a
// learned value reads back), "Hold Time", "Attack", "Release", the "Learn"
// switch and the "Gate" read-out.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/DataValueAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/KernelSwitchAdaptor_COMP.h"
#include "src/components/Framework/ReadOutAdaptor_COMP.h"
#include "src/components/NoiseGate/NoiseGateAudioData_COMP.h"

namespace QZ::VANE::COMP {

class NoiseGateAU : public DSPWrappingAU<NoiseGateAU, NoiseGateAudioData> {
public:
    void registerParameters() override;

private:
    using Data = NoiseGateAudioData;
    using Kernel = QZ::DSP::NoiseGate;
    using m_aThresholdAdaptorAdaptor = DataValueAdaptor<Data, &Data::setThreshold, &Data::getThreshold>;
    using m_aHoldAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamHold>;
    using m_aAttackAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamAttack>;
    using m_aReleaseAdaptorAdaptor = KernelSetterAdaptor<Data, float, &Kernel::setParamRelease>;
    using m_aLearnAdaptorAdaptor = KernelSwitchAdaptor<Data, &Kernel::setParamLearn, &Kernel::isLearning>;
    using m_aGateAdaptorAdaptor = ReadOutAdaptor<Data, &Data::getGateLamp>;

    m_aThresholdAdaptorAdaptor m_aThresholdAdaptor;
    m_aHoldAdaptorAdaptor m_aHoldAdaptor;
    m_aAttackAdaptorAdaptor m_aAttackAdaptor;
    m_aReleaseAdaptorAdaptor m_aReleaseAdaptor;
    m_aLearnAdaptorAdaptor m_aLearnAdaptor;
    m_aGateAdaptorAdaptor m_aGateAdaptor;
};

} // namespace QZ::VANE::COMP
