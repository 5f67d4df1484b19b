#include "src/components/StudioReverb/StudioReverbAU_COMP.h"

#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the table's order. Display names and IDs stand as
// stored ("Bright" is "H", "Treble" is "L", "Stereo" is "Chr", "Pre-Delay"
// is "Tm").
void StudioReverbAU::registerParameters()
{
    DelayStorageAU::registerParameters();
    registerParameter<float>(&m_aWetAdaptor, "Wet", "Wet", CONV::percent, true, false);
    registerParameter<float>(&m_aTimeAdaptor, "Pre-Delay", "Tm", &StudioReverbAU::predelay, true, false);
    registerParameter<float>(&m_aSizeAdaptor, "Room Size", "Sz", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aDampingAdaptor, "Bright", "H", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLpfAdaptor, "Treble", "L", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aStereoAdaptor, "Stereo", "Chr", CONV::percent, true, false);
    Parameter<bool>* mute = registerParameter<bool>(&m_aMuteInput, "Input Mute", "iM", CONV::on_off, true, false);
    mute->setFlag(ParameterBase::kSwitch, true);
    mute->setVersionStamp(503021650); // added 05-03-02 16:50
}

void StudioReverbAU::initParameters()
{
    findParameterByName("Stereo")->setDefaultValue(1.0f);
    findParameterByName("Treble")->setDefaultValue(1.0f);
    findParameterByName("Pre-Delay")->setDefaultValue(0.0f);
}

void StudioReverbAU::predelay(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%3.0f ms", 186.0f * x);
}

} // namespace QZ::VANE::COMP
