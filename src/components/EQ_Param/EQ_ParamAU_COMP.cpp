/*
 * Registers the parameters of both bands and the volume, and sets the starting frequencies. The
 * setters and the frequency text both take the normalised value, so the mapping to hertz stays in
 * the kernel class.
 */
#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"

#include "src/components/Framework/LevelTexts_COMP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the seven floats: stored with presets, reported to
// host automation. "Q" widens its band as it rises.
void EQ_ParamAU::registerParameters()
{
    EQCurveAU::registerParameters();
    registerParameter<float>(&m_aVolumeAdaptor, "Volume", "Vol", getVolumeString, true, false);
    registerParameter<float>(&m_aFreq_1Adaptor, "Freq 1", "F1", getFrequencyString, true, false);
    registerParameter<float>(&m_aGain_1Adaptor, "Gain 1", "G1", getGainString, true, false);
    registerParameter<float>(&m_aBandWidth_1Adaptor, "Q 1", "Q1", CONV::zero_to_one, true, false);
    registerParameter<float>(&m_aFreq_2Adaptor, "Freq 2", "F2", getFrequencyString, true, false);
    registerParameter<float>(&m_aGain_2Adaptor, "Gain 2", "G2", getGainString, true, false);
    registerParameter<float>(&m_aBandWidth_2Adaptor, "Q 2", "Q2", CONV::zero_to_one, true, false);
}

void EQ_ParamAU::initParameters()
{
    // Looked up by name, so registration must come first and the spelling must match.
    findParameterByName("Freq 1")->setDefaultValue(0.4f);
    findParameterByName("Freq 2")->setDefaultValue(0.6f);
}

void getFrequencyString(float x, std::string& text, Component* component)
{
    // The component is only tested, not used. For example, 0.5 gives 20 x 1000^0.5, shown as " 632
    // Hz".
    if (component != nullptr)
        QZ::DSP::EQ_Param::getFrequencyString(x, text);
}

} // namespace QZ::VANE::COMP
