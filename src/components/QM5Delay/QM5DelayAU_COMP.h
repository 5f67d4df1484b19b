// The audio unit of the "Delay": fourteen parameters, each driving one setter
// of the four-tap delay kernel, tap tempo, and the kernel's line in the
// unit's memory.
#pragma once

#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/QM5Delay/QM5DelayAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class QM5DelayAU : public TapTempoAU<QM5DelayAU, QM5DelayAudioData> {
public:
    using K = QZ::DSP::QuadDelay;
    // One adaptor class per parameter, in the order of registration.
    using m_aTimeAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamTime>;
    using m_aDryAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamWet>;
    using m_aFeedbackAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamFeedback>;
    using m_aDiffusionAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamDiffusion>;
    using m_aTempoSyncAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, bool, &K::setParamTempoSync>;
    using m_aInvertAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, bool, &K::setParamInvert>;
    using m_aDelaySyncAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, bool, &K::setParamDelaySync>;
    using m_aBassAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamBass>;
    using m_aTrebleAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamLpf>;
    using m_aModRateAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamModRate>;
    using m_aModDepthAdaptorAdaptor = KernelSetterAdaptor<QM5DelayAudioData, float, &K::setParamModDepth>;
    using m_aMuteInputAdaptor = KernelSetterAdaptor<QM5DelayAudioData, bool, &K::setParamInputMute>;

    void registerParameters() override;
    void initParameters() override;

    // The Delay Time of a tapped interval: t held to 5..1612 ms, then the
    // inverse of the Delay Time curve, (sqrt(t / 1000) - 0.07071068) x 0.8339093.
    static float delayTimeForTap(unsigned ms);

    // Value texts.
    static void ConvTimeString(float x, std::string& text, Component* component);
    static void ConvModRate(float x, std::string& text, Component* component);
    static void ConvTreble(float x, std::string& text, Component* component);
    static void ConvBass(float x, std::string& text, Component* component);

    QM5DelayAudioData& internalCopy() { return m_aInternalCopy; }

private:
    m_aTimeAdaptorAdaptor m_aTimeAdaptor;
    m_aDryAdaptorAdaptor m_aDryAdaptor;
    m_aFeedbackAdaptorAdaptor m_aFeedbackAdaptor;
    m_aDiffusionAdaptorAdaptor m_aDiffusionAdaptor;
    m_aTempoSyncAdaptorAdaptor m_aTempoSyncAdaptor;
    m_aInvertAdaptorAdaptor m_aInvertAdaptor;
    m_aDelaySyncAdaptorAdaptor m_aDelaySyncAdaptor;
    m_aBassAdaptorAdaptor m_aBassAdaptor;
    m_aTrebleAdaptorAdaptor m_aTrebleAdaptor;
    m_aModRateAdaptorAdaptor m_aModRateAdaptor;
    m_aModDepthAdaptorAdaptor m_aModDepthAdaptor;
    m_aMuteInputAdaptor m_aMuteInput;
};

} // namespace QZ::VANE::COMP
