/*
 * Formats parameter values as display text, scaling each linearly; the component argument is not
 * used.
 */
#include "src/components/TubeCompressor/TubeCompressorConv_COMP.h"

#include "dsp/src/NumberText_DSP.h"

namespace QZ::VANE::COMP::TUBECOMPRESSOR {

using QZ::DSP::formatNumber;

void comp_saturation(float x, std::string& text, Component*) { formatNumber(text, "%2.0f dB", 120.0f * x - 60.0f); }
void comp_input_level(float x, std::string& text, Component*) { formatNumber(text, "%2.0f dB", 96.0f * x - 48.0f); }
void comp_output_level(float x, std::string& text, Component*) { formatNumber(text, "%2.0f dB", 96.0f * x - 48.0f); }
// Reaches 0 dB at x = 1 and never shows a positive level within 0 to 1; 0.75 gives -15 dB.
void comp_threshold(float x, std::string& text, Component*) { formatNumber(text, "%2.0f dB", 60.0f * x - 60.0f); }

void comp_ratio(float x, std::string& text, Component*)
{
    // For x = 0.675 this is 20.25, shown as 20 : 1. Below x = 1/30 the text stays at 1 : 1.
    const float n = 30.0f * x;
    // The integer part, printed without decimals (a whole number prints the
    // same with "%.0f" as with "%d").
    formatNumber(text, "%.0f : 1", n < 1.0f ? 1.0 : static_cast<double>(static_cast<int>(n)));
}

void comp_dynamic(float x, std::string& text, Component*) { formatNumber(text, "%1.0f", 6.0f * x); }

} // namespace QZ::VANE::COMP::TUBECOMPRESSOR
