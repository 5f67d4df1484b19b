// The audio unit of the "DidavuRiredud": fourteen parameters driving the
// psychedelic delay kernel, tap tempo, and the kernel's line in the unit's
// memory.
#pragma once

#include "src/components/DidavuRiredud/DidavuRiredudAudioData_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class DidavuRiredudAU : public TapTempoAU<DidavuRiredudAU, DidavuRiredudAudioData> {
public:
    using K = QZ::DSP::DidavuRiredud;
    // One adaptor class per parameter, in the order of registration.
    using m_aDryAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamWet>;
    using m_aTimeAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamDelay>;
    using m_aReverseAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, bool, &K::setParamReverse>;
    using m_aDetuneAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamDetune>;
    using m_aFeedbackAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamFeedback>;
    using m_aTimeRAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamStereoDelay>;
    using m_aReverseRAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, bool, &K::setParamStereoReverse>;
    using m_aDetuneRAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, bool, &K::setParamStereoDetune>;
    using m_aCrossAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamCross>;
    using m_aSyncAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, bool, &K::setParamTempoSync>;
    using m_aPitchAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, float, &K::setParamPitch>;
    using m_aInputMuteAdaptorAdaptor = KernelSetterAdaptor<DidavuRiredudAudioData, bool, &K::setParamInputMute>;

    void registerParameters() override;
    void initParameters() override;

    // The Delay Time of a tapped interval: t held to 10..2000 ms, (t - 10) / 1990.
    static float delayTimeForTap(unsigned ms);

    // Value texts: the kernel's, read from the component's audio data;
    // nothing without a component.
    static void getDryWetString(float x, std::string& text, Component* component);
    static void getDelayString(float x, std::string& text, Component* component);
    static void getDetuneString(float x, std::string& text, Component* component);
    static void getStDelayString(float x, std::string& text, Component* component);
    static void getPitchString(float x, std::string& text, Component* component);

    DidavuRiredudAudioData& internalCopy() { return m_aInternalCopy; }

private:
    m_aDryAdaptorAdaptor m_aDryAdaptor;
    m_aTimeAdaptorAdaptor m_aTimeAdaptor;
    m_aReverseAdaptorAdaptor m_aReverseAdaptor;
    m_aDetuneAdaptorAdaptor m_aDetuneAdaptor;
    m_aFeedbackAdaptorAdaptor m_aFeedbackAdaptor;
    m_aTimeRAdaptorAdaptor m_aTimeRAdaptor;
    m_aReverseRAdaptorAdaptor m_aReverseRAdaptor;
    m_aDetuneRAdaptorAdaptor m_aDetuneRAdaptor;
    m_aCrossAdaptorAdaptor m_aCrossAdaptor;
    m_aSyncAdaptorAdaptor m_aSyncAdaptor;
    m_aPitchAdaptorAdaptor m_aPitchAdaptor;
    m_aInputMuteAdaptorAdaptor m_aInputMuteAdaptor;
};

} // namespace QZ::VANE::COMP
