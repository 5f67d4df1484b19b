/*
 * Registers the auto filter's parameters with their display texts and sets three defaults. The
 * attack and release texts convert the DSP's own frequencies into milliseconds, so they follow any
 * change to attackHz or releaseHz.
 */
#include "src/components/AutoFilter/AutoFilterAU_COMP.h"

#include "dsp/src/NumberText_DSP.h"
#include "src/components/Framework/FilterTexts_COMP.h"

namespace QZ::VANE::COMP {

// The smoothing time 1000 / (2 pi A) ms of the attack frequency A.
void ConvAttack(float x, std::string& text, Component*)
{
    // An attack frequency of 10 Hz reads as 15.9ms; a higher frequency gives a shorter time.
    QZ::DSP::formatNumber(text, "%5.1fms", 159.15457f / QZ::DSP::AutoFilter::attackHz(x));
}

// The decay time 1000 / R ms of the release frequency R.
void ConvRelease(float x, std::string& text, Component*)
{
    // No 2 pi here, unlike the attack: 4 Hz reads as 250.0ms.
    QZ::DSP::formatNumber(text, "%5.1fms", 1000.0f / QZ::DSP::AutoFilter::releaseHz(x));
}

void AutoFilterAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aSensAdaptorAdaptor, "Sens", "S", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aUpDownAdaptorAdaptor, "Up/Down", "UD", CONV::on_off, true, false);
    registerParameter<float>(&m_aRangeAdaptorAdaptor, "Range", "R", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aPeakAdaptorAdaptor, "Resonance", "P", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aModeAdaptorAdaptor, "Mode", "M", ConvLpBpHp, true, false);
    registerParameter<float>(&m_aAttackAdaptorAdaptor, "Attack", "A", ConvAttack, true, false);
    registerParameter<float>(&m_aReleaseAdaptorAdaptor, "Release", "l", ConvRelease, true, false);
    registerParameter<float>(&m_aBiasAdaptorAdaptor, "Offset", "o", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aWetAdaptorAdaptor, "Wet", "e", CONV::percent, true, false);
    // Has to follow the registration above, since the parameter is looked up by its ID.
    findParameterByID("UD")->setFlag(ParameterBase::kSwitch, true);
    setTimeParametersWereAdded(4, 12, 22, 16, 17);
}

void AutoFilterAU::initParameters()
{
    // The IDs must match the registered ones exactly, including the lower-case "o" and "e". The
    // defaults are switch on, no offset and fully wet.
    findParameterByID("UD")->setDefaultValue(1.0f);
    findParameterByID("o")->setDefaultValue(0.0f);
    findParameterByID("e")->setDefaultValue(1.0f);
}

} // namespace QZ::VANE::COMP
