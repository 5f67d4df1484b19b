/*
 * Publishes the phaser's controls as parameters and supplies their texts and two defaults. Values
 * reach the kernel through the adaptors, and texts come back from it through the static functions
 * handed over at registration.
 */
#include "src/components/OrangePhaser/OrangePhaserAU_COMP.h"

namespace QZ::VANE::COMP {

void OrangePhaserAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "p", &OrangePhaserAU::getRateString, true, false);
    // Its adaptor spans 2 to 8 notches, so this is an int parameter with a normalised text input.
    registerParameter<int>(&m_aNotchesAdaptorAdaptor, "Notches", "n", &OrangePhaserAU::getNotchesString, true, false);
    registerParameter<float>(&m_aColorAdaptorAdaptor, "Color", "c", CONV::zero_to_ten, true, false);
    // The lamp is a read-out of the LFO, so it is marked display-only and registered with its
    // flags off.
    makeDisplayOnly(registerParameter<float>(&m_aLEDAdaptorAdaptor, "LED", "l", CONV::percent, false, false));
    registerParameter<bool>(&m_aSyncAdaptorAdaptor, "Sync", "s", CONV::on_off, true, false)
        ->setFlag(ParameterBase::kSwitch, true);
    registerParameter<bool>(&m_aInvertAdaptorAdaptor, "Invert", "i", CONV::on_off, true, false)
        ->setFlag(ParameterBase::kSwitch, true);
    registerParameter<float>(&m_aRotateAdaptorAdaptor, "Rotate", "o", &OrangePhaserAU::getRotateString, true, false);
    registerParameter<float>(&m_aDryWetAdaptorAdaptor, "Dry Wet", "x", &OrangePhaserAU::getDryWetString, true, false);
    registerParameter<float>(&m_aDepthAdaptorAdaptor, "Depth", "r", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aFrequencyAdaptorAdaptor, "Frequency", "e", CONV::zero_to_ten, true, false);
    setTimeParametersWereAdded(6, 1, 13, 13, 10);
}

void OrangePhaserAU::initParameters()
{
    // The parameters are looked up by id and used directly, so registerParameters must have run
    // first. This default is a real notch count, normalised to (4 - 2) / 6 = 0.333.
    findParameterByID("n")->setDefaultValue(4);
    findParameterByID("c")->setDefaultValue(0.4217f);
}

void OrangePhaserAU::getRateString(float x, std::string& text, Component* component)
{
    // The rate text takes the component along to kernelText, whereas the other three call the
    // kernel's text functions without an object and only check the component for null.
    kernelText<OrangePhaserAudioData, &K::getRateString>(x, text, component);
}

void OrangePhaserAU::getNotchesString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        K::getNotchesString(x, text);
}

void OrangePhaserAU::getRotateString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        K::getRotateString(x, text);
}

void OrangePhaserAU::getDryWetString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        K::getDryWetString(x, text);
}

} // namespace QZ::VANE::COMP
