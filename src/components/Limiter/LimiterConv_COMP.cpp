/*
 * Turns normalised values into the limiter's display texts, linearly for the decibel pairs and
 * exponentially for the times.
 */
#include "src/components/Limiter/LimiterConv_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP::LIMITER {

using QZ::DSP::ExpTable;
using QZ::DSP::formatNumber;

// 0 gives "-40.0dB", 0.5 gives " +0.0dB" and 1 gives "+40.0dB".
void limiter_limit(float x, std::string& text, Component*) { formatNumber(text, "%+5.1fdB", 80.0f * x - 40.0f); }
void limiter_volume(float x, std::string& text, Component*) { formatNumber(text, "%+5.1fdB", 40.0f * x - 20.0f); }

// The reciprocal of the kernel's release rate: 0.001 x 10^((40x + 40) / 20) s.
void limiter_release(float x, std::string& text, Component*)
{
    // At x = 0.5 the 60 dB become a gain of 1000, times 0.001 is 1 s.
    formatNumber(text, "%.2g s", ExpTable::getGainFromDB(40.0f * x + 40.0f) * 0.001f);
}

// 10^((49.542423x - 20) / 20) = 0.1 x 300^x s.
void limiter_hold(float x, std::string& text, Component*)
{
    // At x = 0.5 about 4.77 dB give roughly 1.7 s.
    formatNumber(text, "%.2g s", ExpTable::getGainFromDB(49.542423f * x - 20.0f));
}

} // namespace QZ::VANE::COMP::LIMITER
