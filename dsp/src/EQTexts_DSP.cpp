/*
 * Formats levels and frequencies for display without limiting them: a level x of 0.75 reads
 * "+10.0dB".
 */
#include "dsp/src/EQTexts_DSP.h"

#include "dsp/src/NumberText_DSP.h"

namespace QZ::DSP {

void EQTexts::level(float x, std::string& text)
{
    formatNumber(text, "%+5.1fdB", 40.0 * x - 20.0);
}

void EQTexts::hertz(float hz, std::string& text)
{
    formatNumber(text, "%4.0f Hz", hz);
}

} // namespace QZ::DSP
