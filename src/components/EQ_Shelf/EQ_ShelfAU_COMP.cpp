/*
 * Registers the shelving equaliser's parameters, sets its two starting corners and writes their
 * texts.
 */
#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"

#include "src/components/Framework/LevelTexts_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the five floats: stored with presets, reported to
// host automation.
void EQ_ShelfAU::registerParameters()
{
    EQCurveAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "Vol", getVolumeString, true, false);
    // Each corner needs its own text function because the ranges differ: 0.5 reads " 283 Hz" here
    // and "1414 Hz" for "Hi Freq".
    registerParameter<float>(&m_aFreq_1Adaptor, "Lo Freq", "F1", getFrequency1String, true, false);
    registerParameter<float>(&m_aGain_1Adaptor, "Lo Gain", "G1", getGainString, true, false);
    registerParameter<float>(&m_aFreq_2Adaptor, "Hi Freq", "F2", getFrequency2String, true, false);
    registerParameter<float>(&m_aGain_2Adaptor, "Hi Gain", "G2", getGainString, true, false);
}

void EQ_ShelfAU::initParameters()
{
    // Found by name, so both must already be registered under exactly this spelling.
    findParameterByName("Lo Freq")->setDefaultValue(0.4f);
    findParameterByName("Hi Freq")->setDefaultValue(0.6f);
}

void getFrequency1String(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::EQ_Shelf::getFrequency1String(x, text);
}

void getFrequency2String(float x, std::string& text, Component* component)
{
    if (component != nullptr)
        QZ::DSP::EQ_Shelf::getFrequency2String(x, text);
}

} // namespace QZ::VANE::COMP
