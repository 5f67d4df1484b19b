// The Vizoda Rive phaser's audio unit: ten parameters on the kernel; "LED"
// only shows the LFO.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/OrangePhaser/OrangePhaserAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

class OrangePhaserAU : public DSPWrappingAU<OrangePhaserAU, OrangePhaserAudioData> {
public:
    void registerParameters() override;
    void initParameters() override;

    // Value-to-text functions through the kernel; without a component they
    // leave the text. They get the normalised value (for Notches (n - 2) / 6).
    static void getRateString(float x, std::string& text, Component* component);
    static void getNotchesString(float x, std::string& text, Component* component);
    static void getRotateString(float x, std::string& text, Component* component);
    static void getDryWetString(float x, std::string& text, Component* component);

private:
    using K = QZ::DSP::PhaserMXR;
    template <class T, auto Setter>
    using Plain = KernelSetterAdaptor<OrangePhaserAudioData, T, Setter>;

    Plain<float, &K::setParamColor> m_aColorAdaptorAdaptor;
    KernelAdaptor<LinearValueConverter<int>, OrangePhaserAudioData, &K::setParamNotches> m_aNotchesAdaptorAdaptor{2.0f,
                                                                                                            8.0f};
    Plain<float, &K::setParamRate> m_aRateAdaptorAdaptor;
    KernelLampAdaptor<OrangePhaserAudioData, &K::displayLfoLamp> m_aLEDAdaptorAdaptor;
    Plain<bool, &K::setParamSync> m_aSyncAdaptorAdaptor;
    Plain<bool, &K::setParamInvert> m_aInvertAdaptorAdaptor;
    Plain<float, &K::setParamRotate> m_aRotateAdaptorAdaptor;
    Plain<float, &K::setParamDryWet> m_aDryWetAdaptorAdaptor;
    Plain<float, &K::setParamDepth> m_aDepthAdaptorAdaptor;
    Plain<float, &K::setParamFrequency> m_aFrequencyAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
