#include "src/components/SpringReverb/SpringReverbAU_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP {

// "On/Off" first, then the table's order. Display names and IDs stand as
// stored ("Low Damping" has the ID "H", "High Damping" the ID "L").
void SpringReverbAU::registerParameters()
{
    DelayStorageAU::registerParameters();
    registerParameter<float>(&m_aTimeAdaptor, "Reverb Time", "Tm", &SpringReverbAU::reverb_time, true, false);
    registerParameter<float>(&m_aDryAdaptor, "Wet", "Wet", CONV::percent, true, false);
    registerParameter<float>(&m_aSpringLengthAdaptor, "Spring Length", "SpringLength", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aBassAdaptor, "Bass", "B", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aHpfAdaptor, "Low Damping", "H", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLpfAdaptor, "High Damping", "L", CONV::zero_to_ten, true, false);
    Parameter<bool>* mute = registerParameter<bool>(&m_aMuteInput, "Input Mute", "iM", CONV::on_off, true, false);
    mute->setFlag(ParameterBase::kSwitch, true);
    mute->setVersionStamp(503021651); // added 05-03-02 16:51
}

// 10^(3x - 1) s as the gain of 60x - 20 dB from the shared table.
void SpringReverbAU::reverb_time(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%.3g s", QZ::DSP::ExpTable::getGainFromDB(60.0f * x - 20.0f));
}

} // namespace QZ::VANE::COMP
