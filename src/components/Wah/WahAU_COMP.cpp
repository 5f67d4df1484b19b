/*
 * Registers the wah's twelve parameters and turns their values into the text shown to the user.
 * Each registration ties a member adaptor, which forwards to one kernel setter, to a name, a short
 * name and a formatter. The formatters affect only the text, so the ranges they compute have to
 * match what the kernel does with the same value.
 */
#include "src/components/Wah/WahAU_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "src/components/Framework/FilterTexts_COMP.h"

#include <cmath>

namespace QZ::VANE::COMP {

using QZ::DSP::formatNumber;

void Conv0_10dB(float x, std::string& text, Component*) { formatNumber(text, "%2.2f dB", 10.0f * x); }
// Maps 0 to 1 onto 0.60 to 0.95: x = 0 reads "0.60" and x = 1 reads "0.95".
void Conv06_095(float x, std::string& text, Component*) { formatNumber(text, "%2.2f", 0.35f * x + 0.6f); }

// The frequencies as the kernel looks them up.
void Conv50_100dB_Hz(float x, std::string& text, Component*)
{
    // The value becomes a pitch first and a frequency second: x = 0.5 is pitch 75, x = 1 is pitch
    // 100.
    formatNumber(text, "%3.0f Hz", QZ::DSP::ExpTable::getFreqFromPitch(50.0f * x + 50.0f));
}

void Conv70_120dB_Hz(float x, std::string& text, Component*)
{
    // The span is the same 50 steps, starting 20 higher: x = 0.5 is pitch 95.
    formatNumber(text, "%3.0f Hz", QZ::DSP::ExpTable::getFreqFromPitch(50.0f * x + 70.0f));
}

// Gains below 1e-5 (the bottom of the range, where the table still leaves
// a few billionths) read as -Inf.
void ConvDry(float x, std::string& text, Component*)
{
    const float g = QZ::DSP::WahWah::dryGain(x);
    // The threshold equals -100 dB and also keeps a zero gain out of the logarithm. A gain of 0.5
    // reads about -6.0 dB.
    if (g >= 1e-5f)
        formatNumber(text, "%+5.1fdB", 20.0 * std::log(static_cast<double>(g)) / std::log(10.0));
    else
        text.assign("-Inf dB");
}

void WahAU::registerParameters()
{
    // The base registration runs first, so whatever it adds comes before the wah's own parameters.
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aPedalAdaptorAdaptor, "Pedal", "Pd", CONV::percent, true, false);
    registerParameter<float>(&m_aLpBpHpAdaptorAdaptor, "Filter", "LBP", ConvLpBpHp, true, false);
    registerParameter<float>(&m_aDryAdaptorAdaptor, "Dry", "D", ConvDry, true, false);
    registerParameter<float>(&m_aPitchMinAdaptorAdaptor, "Pitch Min", "PMin", Conv50_100dB_Hz, true, false);
    registerParameter<float>(&m_aPitchMidAdaptorAdaptor, "Pitch Mid", "PMid", CONV::percent, true, false);
    registerParameter<float>(&m_aPitchMaxAdaptorAdaptor, "Pitch Max", "PMax", Conv70_120dB_Hz, true, false);
    registerParameter<float>(&m_aResMinAdaptorAdaptor, "Res Min", "RMin", Conv06_095, true, false);
    registerParameter<float>(&m_aResMidAdaptorAdaptor, "Res Mid", "RMid", CONV::percent, true, false);
    registerParameter<float>(&m_aResMaxAdaptorAdaptor, "Res Max", "RMax", Conv06_095, true, false);
    registerParameter<float>(&m_aLvlMinAdaptorAdaptor, "Level Min", "LMin", Conv0_10dB, true, false);
    registerParameter<float>(&m_aLvlMidAdaptorAdaptor, "Level Mid", "LMid", CONV::percent, true, false);
    registerParameter<float>(&m_aLvlMaxAdaptorAdaptor, "Level Max", "LMax", Conv0_10dB, true, false);
}

} // namespace QZ::VANE::COMP
