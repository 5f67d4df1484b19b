// The phaser's audio unit: eleven parameters on the kernel; "Color
// Strength" is stored as the feedback magnitude; "Lamp" only shows the LFO.
#pragma once

#include "src/components/Framework/DSPWrappingAU_COMP.h"
#include "src/components/Framework/KernelAdaptor_COMP.h"
#include "src/components/Framework/KernelSetterAdaptor_COMP.h"
#include "src/components/Framework/LinearValueConverter_COMP.h"
#include "src/components/PhaserBT/ColorStrengthStreamConverter_COMP.h"
#include "src/components/PhaserBT/PhaserBTAudioData_COMP.h"

#include <string>

namespace QZ::VANE::COMP {

// Connects the phaser's parameters to its kernel, one adaptor member for each. Plain adaptors call
// a kernel setter directly; the others first convert the value to a range or pass it through a
// small send function that reshapes it. registerParameters hands the adaptors' addresses to the
// framework, and the lamp runs the other way, reading the kernel's LFO.
class PhaserBTAU : public DSPWrappingAU<PhaserBTAU, PhaserBTAudioData> {
public:
    void registerParameters() override;
    void initParameters() override;

    // Value-to-text functions; without a component they leave the text.
    static void getNotchesString(float x, std::string& text, Component* component);  // 1 + 4x
    static void getRateString(float x, std::string& text, Component* component);     // live sync state
    static void getRotateString(float x, std::string& text, Component* component);   // "%+3.0f deg"
    static void phaser_strength(float x, std::string& text, Component* component);   // "Low" .. "High"

    // One converter serves all instances, since it has no state beyond its constant table.
    static ColorStrengthStreamConverter s_colorStrengthConverter;

private:
    using K = QZ::DSP::VanePhaserBT;
    // Base decides how the parameter's value is converted, Setter where it goes: a kernel method
    // or a static function taking the kernel.
    template <class Base, auto Setter>
    using Adaptor = KernelAdaptor<Base, PhaserBTAudioData, Setter>;
    template <class T, auto Setter>
    using Plain = KernelSetterAdaptor<PhaserBTAudioData, T, Setter>;

    // Turns the bipolar -1..1 into 0..1 for the kernel: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    static void sendRotate(K& k, float r) { k.setParamLFORotate((1.0f + r) * 0.5f); }
    static void sendSync(K& k, int on) { k.setParamSync(on != 0); }
    static void sendStrength(K& k, float position)
    {
        // The kernel gets the magnitude, not the position: 1.4 rounds to entry 1 and sends 0.40.
        // indexOf holds the index inside the table.
        k.setParamColorStrength(ColorStrengthStreamConverter::s_conversionTable[ColorStrengthStreamConverter::indexOf(position)]);
    }

    Adaptor<LinearValueConverter<int>, &K::setParamNotches> m_aNotchesAdaptor{1.0f, 5.0f};
    Plain<float, &K::setParamRate> m_aRateAdaptorAdaptor;
    Plain<int, &K::setParamColor> m_aColorAdaptorAdaptor;
    Plain<float, &K::setParamDryWet> m_aDryWetAdaptorAdaptor;
    Plain<float, &K::setParamFreq1> m_aFreq1AdaptorAdaptor;
    Plain<float, &K::setParamFreq2> m_aFreq2AdaptorAdaptor;
    Adaptor<LinearValueConverter<float>, &PhaserBTAU::sendRotate> m_aRotateAdaptorAdaptor{-1.0f, 1.0f};
    Plain<int, &K::setParamInvert> m_aInvertAdaptorAdaptor;
    Adaptor<ValueAdaptor<int>, &PhaserBTAU::sendSync> m_aSyncAdaptorAdaptor;
    // The range 0..3 must fit the four table entries and the factor 3 in phaser_strength.
    Adaptor<LinearValueConverter<float>, &PhaserBTAU::sendStrength> m_aColorStrengthAdaptorAdaptor{0.0f, 3.0f};
    KernelLampAdaptor<PhaserBTAudioData, &K::getLFOLamp> m_aLampAdaptorAdaptor;
};

} // namespace QZ::VANE::COMP
