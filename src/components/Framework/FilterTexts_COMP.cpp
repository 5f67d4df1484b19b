/*
 * Formats a filter mode as two neighbouring percentages that add up to 100 before rounding.
 */
#include "src/components/Framework/FilterTexts_COMP.h"

#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP {

void ConvLpBpHp(float x, std::string& text, Component*)
{
    // Doubling puts the band-pass peak at 1: x = 0.25 gives 50% LPF and 50% BPF.
    const float a = 2.0f * x;
    std::string second;
    if (a >= 1.0f) {
        QZ::DSP::formatNumber(text, "%3.0f%% BPF / ", (1.0f - (a - 1.0f)) * 100.0f);
        QZ::DSP::formatNumber(second, "%3.0f%% HPF", (a - 1.0f) * 100.0f);
    } else {
        QZ::DSP::formatNumber(text, "%3.0f%% LPF / ", (1.0f - a) * 100.0f);
        QZ::DSP::formatNumber(second, "%3.0f%% BPF", 200.0f * x);
    }
    text += second;
}

} // namespace QZ::VANE::COMP
