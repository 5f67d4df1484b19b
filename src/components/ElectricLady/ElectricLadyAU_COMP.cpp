/*
 * Connects the flanger's kernel to the rack. Registration ties each adaptor member to a name, a
 * short ID and a value-to-text function, and prepareStorage lends the unit's delay memory to the
 * kernel. The three text functions take their wording from the kernel instead of working it out
 * here.
 */
#include "src/components/ElectricLady/ElectricLadyAU_COMP.h"

namespace QZ::VANE::COMP {

void ElectricLadyAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aColorAdaptorAdaptor, "Color", "c", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDepthAdaptorAdaptor, "Depth", "r", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aRateAdaptorAdaptor, "Rate", "a", &ElectricLadyAU::getRateString, true, false);
    registerParameter<bool>(&m_aStaticAdaptorAdaptor, "Static", "m", CONV::on_off, true, false);
    // The LED is the one parameter registered with false as its first flag, since its value comes
    // out of the kernel.
    makeDisplayOnly(registerParameter<float>(&m_aLEDAdaptorAdaptor, "LED", "l", CONV::percent, false, false));
    registerParameter<bool>(&m_aSyncAdaptorAdaptor, "Sync", "s", CONV::on_off, true, false);
    registerParameter<bool>(&m_aInvertAdaptorAdaptor, "Invert", "i", CONV::on_off, true, false);
    registerParameter<float>(&m_aRotateAdaptorAdaptor, "Rotate", "o", &ElectricLadyAU::getRotateString, true, false);
    registerParameter<float>(&m_aDryWetAdaptorAdaptor, "Dry Wet", "x", &ElectricLadyAU::getDryWetString, true, false);
    setTimeParametersWereAdded(6, 1, 4, 9, 29);
}

void ElectricLadyAU::prepareStorage(ElectricLadyAudioData& data, float)
{
    // A null pointer means nothing is reserved yet; later calls reuse the block whatever the rate.
    // The block holds two floats per frame, while setDelayStorage is given the frame count.
    float* storage = m_aDelayMemory.data();
    if (storage == nullptr)
        storage = m_aDelayMemory.reserve(2 * static_cast<std::size_t>(K::c_iDelayFrames));
    data.m_aKernel.setDelayStorage(storage, K::c_iDelayFrames);
    m_aInternalCopy.m_aKernel.setDelayStorage(storage, K::c_iDelayFrames);
}

void ElectricLadyAU::getRateString(float x, std::string& text, Component* component)
{
    // The component goes along to kernelText, whereas the two functions below only test it and
    // work from x alone.
    kernelText<ElectricLadyAudioData, &K::getRateString>(x, text, component);
}

void ElectricLadyAU::getRotateString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        K::getRotateString(x, text);
}

void ElectricLadyAU::getDryWetString(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        K::getDryWetString(x, text);
}

} // namespace QZ::VANE::COMP
