/*
 * Turns normalised parameter values into the text shown for them, with linear decibels for the
 * threshold and exponential curves for the times.
 */
#include "src/components/NoiseGate/NoiseGateConv_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP::NOISEGATE {

using QZ::DSP::ExpTable;
using QZ::DSP::formatNumber;

void noisegate_threshold(float x, std::string& text, Component*) { formatNumber(text, "%+5.1fdB", 60.0f * x - 63.0f); }

void noisegate_hold(float x, std::string& text, Component*)
{
    // The middle, x = 0.5, is about 4.8 dB, a factor of 1.7, so 1.7 s.
    formatNumber(text, "%.2g s", ExpTable::getGainFromDB(49.542423f * x - 20.0f));
}

void noisegate_attack(float x, std::string& text, Component*)
{
    // At x = 0.5 this is -40 dB, or 10 ms.
    formatNumber(text, "%5.1fms", 1000.0f * ExpTable::getGainFromDB(80.0f * x - 80.0f));
}

// 10^(4x - 3) s: the table at 797.2627x + 1200, in milliseconds.
void noisegate_release(float x, std::string& text, Component*)
{
    formatNumber(text, "%.2g s", 0.001f * ExpTable::getValue(797.2627f * x + 1200.0f));
}

} // namespace QZ::VANE::COMP::NOISEGATE
