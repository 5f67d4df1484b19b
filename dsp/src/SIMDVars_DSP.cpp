/*
 * Fills the shared constant vectors, all zero until init() runs.
 */
#include "dsp/src/SIMDVars_DSP.h"

namespace QZ::DSP {

SIMDVars::tVars SIMDVars::s_SIMDVars;

void SIMDVars::init()
{
    // Must follow the order of eVar.
    static const float kVarValues[eNumVars] = {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < eNumVars; ++i)
        s_SIMDVars.v[i] = _mm_set1_ps(kVarValues[i]);
}

} // namespace QZ::DSP
