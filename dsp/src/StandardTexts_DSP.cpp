/*
 * Turns normalised control values into display strings by scaling them and formatting the result
 * with a printf-style pattern.
 */
#include "dsp/src/StandardTexts_DSP.h"

#include "dsp/src/NumberText_DSP.h"

namespace QZ::DSP {

void StandardTexts::zeroToTen(float x, std::string& text)
{
    formatNumber(text, "%2.2f", 10.0f * x);
}

void StandardTexts::onOff(float x, std::string& text)
{
    // NaN fails the comparison and so reads "on".
    text = x < 0.5f ? "off" : "on";
}

void StandardTexts::percent(float x, std::string& text)
{
    formatNumber(text, "%4.1f %%", 100.0f * x);
}

void StandardTexts::degrees(float x, std::string& text)
{
    // The centre reads "+0" also where x - 0.5 gives -0 (rounding toward
    // minus infinity).
    const float degrees = (x - 0.5f) * 360.0f;
    formatNumber(text, "%+3.0f deg", degrees == 0.0f ? 0.0 : static_cast<double>(degrees));
}

void StandardTexts::dryWet(float x, std::string& text)
{
    // The halves are formatted separately and joined, as formatNumber fills a whole string: 0.25
    // gives " 75 % Dry /  25 % Wet".
    std::string wet;
    formatNumber(text, "%3.0f %% Dry / ", (1.0f - x) * 100.0f);
    formatNumber(wet, "%3.0f %% Wet", x * 100.0f);
    text += wet;
}

} // namespace QZ::DSP
