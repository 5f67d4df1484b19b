#include "dsp/src/WaveshapingTables_DSP.h"

#include "dsp/src/NearestRounding_DSP.h"
#include "dsp/src/SIMDVars_DSP.h"

namespace QZ::DSP {

alignas(32) WaveshapingTables::tEntry WaveshapingTables::s_WaveshapingTables[c_numCurves * c_curveLength];
alignas(32) WaveshapingTables::tLine WaveshapingTables::s_WaveshapingLines[c_numCurves * c_curveLength];

void WaveshapingTables::init()
{
    SIMDVars::init();
    // The tables come out the same whatever rounding mode the calling thread
    // runs in (the audio thread's rounds toward minus infinity).
    NearestRounding::apply([](int) { expand(); return 0; }, 0);
}

void WaveshapingTables::expand()
{
    for (int c = 0; c < c_numCurves; ++c) {
        const double* source = s_SourceCurves[c];
        tEntry* curve = s_WaveshapingTables + c * c_curveLength;
        tLine* lines = s_WaveshapingLines + c * c_curveLength;
        for (int i = 0; i < c_curveLength; ++i) {
            // The slope is the difference in double precision, then rounded;
            // the last entry repeats the last segment's slope.
            const int next = i < c_curveLength - 1 ? i + 1 : i;
            const int from = next - 1;
            curve[i].value = static_cast<float>(source[i]);
            curve[i].slope = static_cast<float>(source[next] - source[from]);
            // The line through the entry's value with its rounded slope.
            lines[i].intercept = static_cast<float>(source[i] - i * static_cast<double>(curve[i].slope));
            lines[i].slope = curve[i].slope;
        }
    }
}

} // namespace QZ::DSP
