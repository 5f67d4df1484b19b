/*
 * Registers the filter's four parameters and writes their values as text. Each registration ties
 * an adaptor to a name, a short ID and a text function.
 */
#include "src/components/ProFilter/ProFilterAU_COMP.h"

#include "dsp/src/NumberText_DSP.h"
#include "src/components/Framework/FilterTexts_COMP.h"

#include <cmath>

namespace QZ::VANE::COMP {

void freq_disp(float x, std::string& text, Component*)
{
    // The scale is exponential: x = 0 gives 50 Hz, 0.5 about 707 Hz and 1 gives 10000 Hz.
    QZ::DSP::formatNumber(text, "%4.0f Hz", 50.0 * std::pow(200.0, static_cast<double>(x)));
}

void slope_disp(float x, std::string& text, Component*)
{
    std::string four;
    // The two shares add up to 100: x = 0.25 reads 75% 2 Pole and 25% 4 Pole.
    QZ::DSP::formatNumber(text, "%3.0f%% 2 Pole / ", (1.0f - x) * 100.0f);
    QZ::DSP::formatNumber(four, "%3.0f%% 4 Pole", x * 100.0f);
    text += four;
}

void mode_disp(float x, std::string& text, Component* component)
{
    ConvLpBpHp(x, text, component);
}

void ProFilterAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aFreqAdaptorAdaptor, "Frequency", "F", freq_disp, true, false);
    registerParameter<float>(&m_aResoAdaptorAdaptor, "Resonance", "g", CONV::zero_to_one, true, false);
    registerParameter<float>(&m_aSlopeAdaptorAdaptor, "Slope", "s", slope_disp, true, false);
    registerParameter<float>(&m_aLBHAdaptorAdaptor, "Mode", "b", mode_disp, true, false);
    setTimeParametersWereAdded(5, 10, 12, 12, 25);
}

} // namespace QZ::VANE::COMP
