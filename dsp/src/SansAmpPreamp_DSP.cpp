#include "dsp/src/SansAmpPreamp_DSP.h"

#include <xmmintrin.h>

namespace QZ::DSP {

void SansAmpPreamp::initLimits()
{
    m_aUpper.fill(0.0f);
    m_aLower.fill(0.0f);
    m_aUpper[0] = c_fUpperA;
    m_aLower[0] = c_fLowerA;
}

void SansAmpPreamp::clear()
{
    m_aDrive.clear();
    m_aDecimator.clear();
    m_vInput = Vec4::zero();
    m_vE = Vec4::zero();
    m_vF = Vec4::zero();
    m_fInterStage = 0.0f;
}

float SansAmpPreamp::process(float s)
{
    const Vec4 upper = m_aUpper.get();
    const Vec4 lower = m_aLower.get();
    const Vec4 highPass = m_aHighPass.get();
    const Vec4 feedback = m_aFeedback.get();
    m_aDrive.push(s);
    // z[r] of rows 7 (an eighth of the way from the drive sample two back) to
    // 0 (the previous drive sample): the newest result is z[0].
    alignas(16) float z[8];
    for (int r = 7; r >= 0; --r) {
        const __m128 in = m_vInput.get();
        const Vec4 v = _mm_move_ss(in, _mm_set_ss(m_aDrive.at(r)));
        const Vec4 d = v - m_vE;
        const Vec4 w = d + m_vF;
        m_vE += highPass * d;
        const Vec4 c = Vec4::max(Vec4::min(w, upper), lower);
        // The integrators gather what the clips remove; lanes 2 and 3 are
        // the second low-passes of the first ones.
        const Vec4 gathered = Vec4::select(laneMask(true, true, false, false), w - c, m_vE);
        m_vF += feedback * (gathered - m_vF);
        alignas(16) float f[4];
        m_vF.store(f);
        const float c0 = c.first();
        const float c1 = c.lane(1);
        // Stage A's clip feeds the inter-stage filter, the inter-stage
        // filter stage B, stage B's clip the output filter.
        m_vInput = Vec4(c0, f[2], c0, c1);
        z[r] = f[3];
    }
    m_fInterStage = m_vInput.lane(1);
    const Vec4 block[2] = {Vec4::load(z), Vec4::load(z + 4)};
    return m_aDecimator.push(block);
}

} // namespace QZ::DSP
