#include "src/components/SplitBase/SplitConv_COMP.h"

#include "dsp/src/CrossOverFilter_DSP.h"
#include "dsp/src/NumberText_DSP.h"

#include <cstdio>

namespace QZ::VANE::COMP {

void xfade(float x, std::string& text, Component*)
{
    // Whole numbers only: no decimal point, so the locale plays no part.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%1.0f:%1.0f", (1.0f - x) * 100.0f, x * 100.0f);
    text = buffer;
}

void xfade_freq(float x, std::string& text, Component*)
{
    QZ::DSP::formatNumber(text, "%4.0f Hz", QZ::DSP::CrossOverFilter::frequencyFor(x));
}

} // namespace QZ::VANE::COMP
