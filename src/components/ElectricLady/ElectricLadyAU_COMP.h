// The Electric Lady flanger's audio unit: nine parameters on the kernel
// ("LED" only shows the LFO) and the kernel's delay memory, which stays
// here, outside the byte-copied audio data.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "src/components/ElectricLady/ElectricLadyAudioData_COMP.h"
#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class ElectricLadyAU : public DSPWrappingAU<ElectricLadyAU, ElectricLadyAudioData> {
public:
    void registerParameters() override;

    // Sizes the delay memory once and aims both copies' kernels at it.
    void prepareStorage(ElectricLadyAudioData& data, float sampleRate);

    // Value-to-text functions through the kernel; without a component they
    // leave the text.
    static void getRateString(float x, std::string& text, Component* component);
    static void getRotateString(float x, std::string& text, Component* component);
    static void getDryWetString(float x, std::string& text, Component* component);

private:
    using K = QZ::DSP::ViveziRerereda;
    template <class T, auto Setter>
    using Plain = KernelSetterAdaptor<ElectricLadyAudioData, T, Setter>;

    Plain<float, &K::setParamColor> m_aColorAdaptorAdaptor;
    Plain<float, &K::setParamDepth> m_aDepthAdaptorAdaptor;
    Plain<float, &K::setParamRate> m_aRateAdaptorAdaptor;
    Plain<bool, &K::setParamStatic> m_aStaticAdaptorAdaptor;
    KernelLampAdaptor<ElectricLadyAudioData, &K::displayLfoLamp> m_aLEDAdaptorAdaptor;
    Plain<bool, &K::setParamSync> m_aSyncAdaptorAdaptor;
    Plain<bool, &K::setParamInvert> m_aInvertAdaptorAdaptor;
    Plain<float, &K::setParamRotate> m_aRotateAdaptorAdaptor;
    Plain<float, &K::setParamDryWet> m_aDryWetAdaptorAdaptor;

    QZ::DSP::DelayMemory m_aDelayMemory;
};

} // namespace QZ::VANE::COMP
