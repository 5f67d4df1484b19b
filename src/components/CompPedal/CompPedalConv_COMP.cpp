/*
 * Turns knob positions into display texts, repeating the kernel's scaling in decibels or time.
 */
#include "src/components/CompPedal/CompPedalConv_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NumberText_DSP.h"

#include <cmath>

namespace QZ::VANE::COMP::COMPPEDAL {

using QZ::DSP::ExpTable;
using QZ::DSP::formatNumber;

// Relative to x = 0.5, where the kernel's volume gain is 0.4065.
void ConvVolume(float x, std::string& text, Component*)
{
    const double twice = 2.0 * static_cast<double>(x);
    // Keeps zero out of the logarithm; the limit 1e-5 lies at -100 dB. Above it, x = 0.5 reads
    // +0.0dB and x = 1 reads +6.0dB.
    if (twice < 1e-5) {
        text.clear();
        text.append("-Inf dB");
        return;
    }
    formatNumber(text, "%+5.1fdB", 20.0 / std::log(10.0) * std::log(twice));
}

void ConvAttack(float x, std::string& text, Component*)
{
    // 159.15457 is 1000 / (2 pi), which gives milliseconds: x = 0 is about 106 Hz, or 1.5 ms.
    formatNumber(text, "%5.1fms", 159.15457f / ExpTable::getFreqFromPitch(44.3756f - 72.7068f * x));
}

void ConvRelease(float x, std::string& text, Component*)
{
    // The factor is 1 / (2 pi), for seconds.
    formatNumber(text, "%5.2fs", 0.15915458f / ExpTable::getFreqFromPitch(-28.3312f - 91.726204f * x));
}

void ConvThreshold(float x, std::string& text, Component*) { formatNumber(text, "%+5.1fdB", 40.0f * x - 20.0f); }

} // namespace QZ::VANE::COMP::COMPPEDAL
