/*
 * Registers the synthesizer's parameters, each joining an adaptor to a name, an ID and a text
 * function. Percent, zero-to-ten and on/off values use the shared converters; delay, frequency,
 * rate and threshold are formatted by the kernel.
 */
#include "src/components/PicoSynth/PicoSynthAU_COMP.h"

#include "src/components/Framework/KernelAdaptor_COMP.h"

namespace QZ::VANE::COMP {

void PicoSynthAU::registerParameters()
{
    CompAudioBase::registerParameters();
    // The short IDs are distinct within the unit but not always initials, as "c" for Square and
    // "e" for StopFrequency show, so read them here instead of deriving them.
    registerParameter<float>(&m_aTrigAdaptorAdaptor, "Trig", "t", CONV::percent, true, false);
    registerParameter<float>(&m_aSubAdaptorAdaptor, "SubOctave", "s", CONV::percent, true, false);
    registerParameter<float>(&m_aDryAdaptorAdaptor, "Dry", "g", CONV::percent, true, false);
    registerParameter<float>(&m_aOctaveAdaptorAdaptor, "Octave", "o", CONV::percent, true, false);
    registerParameter<float>(&m_aSquareAdaptorAdaptor, "Square", "c", CONV::percent, true, false);
    registerParameter<float>(&m_aDelayAdaptorAdaptor, "Delay", "d", &PicoSynthAU::getDelayString, true, false);
    registerParameter<float>(&m_aResonanceAdaptorAdaptor, "Resonance", "r", CONV::zero_to_ten, true, false);
    // Start and stop share one text function, so equal knob values read as equal frequencies.
    registerParameter<float>(&m_aStartAdaptorAdaptor, "StartFrequency", "a", &PicoSynthAU::getFrequencyString, true,
                             false);
    registerParameter<float>(&m_aStopAdaptorAdaptor, "StopFrequency", "e", &PicoSynthAU::getFrequencyString, true,
                             false);
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "w", &PicoSynthAU::getRateString, true, false);
    // The only bool parameter; its adaptor member is declared with bool to match.
    registerParameter<bool>(&m_aBassAdaptorAdaptor, "Bass", "b", CONV::on_off, true, false);
    registerParameter<float>(&m_aThresholdAdaptorAdaptor, "Threshold", "h", &PicoSynthAU::getParamThresholdString,
                             true, false);
    setTimeParametersWereAdded(6, 1, 27, 14, 15);
}

void PicoSynthAU::getDelayString(float x, std::string& text, Component* component)
{
    // The kernel's formatter is a template argument, which leaves this a plain static function
    // that registerParameter can take. The three text functions below work the same way.
    kernelText<PicoSynthAudioData, &K::getDelayString>(x, text, component);
}

void PicoSynthAU::getFrequencyString(float x, std::string& text, Component* component)
{
    kernelText<PicoSynthAudioData, &K::getFrequencyString>(x, text, component);
}

void PicoSynthAU::getRateString(float x, std::string& text, Component* component)
{
    kernelText<PicoSynthAudioData, &K::getRateString>(x, text, component);
}

void PicoSynthAU::getParamThresholdString(float x, std::string& text, Component* component)
{
    kernelText<PicoSynthAudioData, &K::getParamThresholdString>(x, text, component);
}

} // namespace QZ::VANE::COMP
