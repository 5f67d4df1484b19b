/*
 * Registers the phaser's parameters and formats their values as text. Each registration joins an
 * adaptor member, which feeds the kernel, with a name, a short ID and a text function.
 * initParameters then finds parameters by those IDs, so registration has to come first.
 */
#include "src/components/PhaserBT/PhaserBTAU_COMP.h"

#include "dsp/src/NumberText_DSP.h"
#include "gp/src/Common/Rounding_GP.h"

namespace QZ::VANE::COMP {

ColorStrengthStreamConverter PhaserBTAU::s_colorStrengthConverter;

void PhaserBTAU::registerParameters()
{
    CompAudioBase::registerParameters();
    Parameter<int>* notches =
        registerParameter<int>(&m_aNotchesAdaptor, "Notches", "Not", &PhaserBTAU::getNotchesString, true, false);
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "Rt", &PhaserBTAU::getRateString, true, false);
    Parameter<int>* colour = registerParameter<int>(&m_aColorAdaptorAdaptor, "Color", "Cl", CONV::on_off, true, false);
    Parameter<float>* strength = registerParameter<float>(&m_aColorStrengthAdaptorAdaptor, "Color Strength", "CS",
                                                          &PhaserBTAU::phaser_strength, true, false);
    registerParameter<float>(&m_aDryWetAdaptorAdaptor, "Wet", "DW", CONV::percent, true, false);
    registerParameter<float>(&m_aFreq1AdaptorAdaptor, "Sweep Min", "F1", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aFreq2AdaptorAdaptor, "Sweep Max", "F2", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aRotateAdaptorAdaptor, "Rotate", "Rot", &PhaserBTAU::getRotateString, true, false);
    Parameter<int>* invert = registerParameter<int>(&m_aInvertAdaptorAdaptor, "Invert", "In", CONV::on_off, true, false);
    Parameter<int>* sync = registerParameter<int>(&m_aSyncAdaptorAdaptor, "Sync", "Sy", CONV::on_off, true, false);
    Parameter<float>* lamp = registerParameter<float>(&m_aLampAdaptorAdaptor, "Lamp", "Lm", CONV::on_off, true, false);
    makeDisplayOnly(lamp);
    // Step counts are the intervals between positions: 4 for the five notch values 1 to 5, and 3
    // for the four strengths.
    notches->setStepCount(4);
    strength->setStepCount(3);
    for (ParameterBase* twoState : {static_cast<ParameterBase*>(invert), static_cast<ParameterBase*>(lamp),
                                    static_cast<ParameterBase*>(sync), static_cast<ParameterBase*>(colour)})
        twoState->setFlag(ParameterBase::kSwitch, true);
    // Only the stored form changes: the knob still works in positions 0..3, while the stream holds
    // the table's magnitude.
    strength->setStreamConverter(&s_colorStrengthConverter, false);
}

void PhaserBTAU::initParameters()
{
    // The lookups are used without a null test, so these IDs must match the ones given in
    // registerParameters.
    findParameterByID("CS")->setDefaultValue(1.0f);
    findParameterByID("Cl")->setDefaultValue(0);
    findParameterByID("Rot")->setDefaultValue(0.0f);
    findParameterByID("Not")->setDefaultValue(2);
}

void PhaserBTAU::getNotchesString(float x, std::string& text, Component* component)
{
    // Maps the normed value to 1..5, as the adaptor does: 0.25 gives 1 + 4 * 0.25 = 2.
    if (component != nullptr)
        QZ::DSP::formatNumber(text, "%.0f", QZ::GP::roundHalfEven(1.0 + 4.0 * static_cast<double>(x)));
}

void PhaserBTAU::getRateString(float x, std::string& text, Component* component)
{
    kernelText<PhaserBTAudioData, &K::getRateString>(x, text, component);
}

void PhaserBTAU::getRotateString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        K::getRotateString(x, text);
}

void PhaserBTAU::phaser_strength(float x, std::string& text, Component*)
{
    static const char* const c_names[] = {"Low", "Medium", "Normal", "High"};
    // Same half-to-even rounding as indexOf, so the name matches the magnitude sent: 0.5 gives
    // 1.5, which rounds to 2, "Normal". The names are fixed, so no component is consulted; an
    // index outside 0..3 leaves the text.
    const int32_t n = QZ::GP::roundHalfEvenToInt32(3.0 * static_cast<double>(x));
    if (n >= 0 && n <= 3)
        text = c_names[n];
}

} // namespace QZ::VANE::COMP
