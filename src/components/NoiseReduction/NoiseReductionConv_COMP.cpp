/*
 * Formats the threshold linearly in decibels and the release exponentially in milliseconds.
 */
#include "src/components/NoiseReduction/NoiseReductionConv_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP::NOISEREDUCTION {

using QZ::DSP::formatNumber;

void dispThreshold(float x, std::string& text, Component*) { formatNumber(text, "%+5.1fdB", 90.0f * x - 80.0f); }

// The release time R = 800 x 10^((24x - 12) / 20) ms.
void dispRelease(float x, std::string& text, Component*)
{
    // The middle, x = 0.5, gives 0 dB, a factor of 1, and so 800 ms.
    formatNumber(text, "%4.0fms", 800.0f * QZ::DSP::ExpTable::getGainFromDB(24.0f * x - 12.0f));
}

} // namespace QZ::VANE::COMP::NOISEREDUCTION
