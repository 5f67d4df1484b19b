// The TransAmp's preamp: two hard-clipping stages in series at eight times
// the rate. Each base-rate drive sample is raised to eight sub-samples by the
// Catmull-Rom rows; stage A high-passes them, adds the feedback integrator of
// what its clip removed and clamps to [-2.25, +2.7]; two low-passes lead to
// stage B (high-pass, integrator, clamp to the Clean limits); two low-passes
// follow, and the 32-tap decimator brings the eight results back to one
// sample.
//
// The four stages are the lanes of one vector and run as a pipeline: in every
// sub-step each lane takes the previous sub-step's output of the lane before.
//
//   lane 0 stage A, lane 1 stage B, lane 2 inter-stage filter, lane 3 output filter
//   cE: high-pass A, high-pass B, first inter-stage low-pass, first output low-pass
//   cF: feedback A, feedback B, second inter-stage low-pass, second output low-pass
#pragma once

#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/Upsampler_DSP.h"

namespace QZ::DSP {

class SansAmpPreamp {
public:
    static constexpr float c_fUpperA = 2.7f;
    static constexpr float c_fLowerA = -2.25f;

    // The clip limits: stage A fixed, stage B set by "Clean" (0 until then).
    void initLimits();
    void clear();

    // One base-rate drive sample in; returns the decimated output. The
    // inter-stage signal q (for the drive lamp) is kept.
    float process(float s);

    float interStage() const { return m_fInterStage; }
    // The clipped outputs of stage A and stage B in the last sub-step.
    float stageA() const { return m_vInput.lane(2); }
    float stageB() const { return m_vInput.lane(3); }

    tLanes m_aUpper;    // U
    tLanes m_aLower;    // Lo
    tLanes m_aHighPass; // cE
    tLanes m_aFeedback; // cF

private:
    Upsampler<8> m_aDrive;
    Decimator<8> m_aDecimator;
    Vec4 m_vInput; // V: sub-sample, stage B input, inter-stage input, output-filter input
    Vec4 m_vE;     // high-pass states and first low-passes
    Vec4 m_vF;     // integrators and second low-passes
    float m_fInterStage = 0.0f;
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline float SansAmpPreamp::process(float s)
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
