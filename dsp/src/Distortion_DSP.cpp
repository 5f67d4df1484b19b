#include "dsp/src/Distortion_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"

namespace QZ::DSP {

namespace {

// The mono output x (16-byte aligned) into both channels, one load and two
// stores per four frames, the last four frames again where n is not a
// multiple of four. (Two library copies of a stretch this short become the
// processor's string moves, whose start-up costs more than the copy.)
inline void copyToBoth(const float* x, int n, float* left, float* right)
{
    if (n < 4) {
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = x[i];
        return;
    }
    const auto copyFour = [&](int i, Vec4 v) {
        v.storeUnaligned(left + i);
        v.storeUnaligned(right + i);
    };
    for (int i = 0; i + 4 <= n; i += 4)
        copyFour(i, Vec4::load(x + i));
    if (n % 4 != 0)
        copyFour(n - 4, Vec4::loadUnaligned(x + n - 4));
}

} // namespace

void Distortion::initModel()
{
    m_fShelf = 0.0f;
    m_aPreCoeff.fill(0.0f);
    m_aPostCoeff.fill(0.0f);
}

void Distortion::applyRates()
{
    m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate;
    m_aPreCoeff[1] = coeff(20.0f);  // 25.957 Hz
    m_aPostCoeff[2] = coeff(63.0f); // 311.13 Hz
    m_aRamp.setTarget(2, preEmphasis() - 1.0f); // the -3 dB shelf: x + (g - 1) x high-pass(x)
    const float m = ExpTable::getGainFromDB(-17.0f);
    m_fShelf = m - 1.0f;
    // The bass-cut branch's low-pass: 698.46 Hz / (0.5 m + 0.5) = 1224.0 Hz.
    m_aPostCoeff[3] = lowShelfCoeff(ExpTable::getFreqFromPitch(77.0f), m, m_fCornerFactor);
}

// 0.398 x volume x ((1 - tone) x low branch + 0.881 x tone x (direct + shelf
// x its low-pass)); the volume is linear.
void Distortion::applyOutputGains()
{
    const float volume = knob(eVolume);
    const float tone = knob(eTone);
    m_aRamp.setTargetOnly(4, 0.398f * volume * tone * 0.881f);
    m_aRamp.setTargetOnly(6, (1.0f - tone) * 0.398f * volume);
    m_aRamp.setTargetOnly(7, 0.398f * volume * tone * m_fShelf * 0.881f);
    m_aRamp.requestStart();
}

// The pre-emphasis corner: 0.85397 x the Mid frequency (82.41 Hz .. 8372 Hz),
// its coefficient held at 1.41589 instead of 1.
void Distortion::applyMid()
{
    m_aPreCoeff[2] = highShelfCoeff(ExpTable::getFreqFromPitch(80.0f * knob(eMid) + 40.0f), preEmphasis(),
                                    m_fCornerFactor);
}

void Distortion::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eTone) || isChanged(changed, eVolume))
        applyOutputGains();
    if (isChanged(changed, eDrive)) {
        const float x = knob(eDrive);
        m_aRamp.setTarget(0, 4.0f * ExpTable::getGainFromDB(26.3f * x * x + 56.2f)); // 2582.6 .. 53341
    }
    if (isChanged(changed, eBass))
        m_aPreCoeff[0] = coeff(114.0f - 80.0f * knob(eBass)); // 5920 Hz .. 58.27 Hz
    if (isChanged(changed, eMid))
        applyMid();
    if (isChanged(changed, eTreble)) {
        const float c = coeff(40.0f * knob(eTreble) + 100.0f); // 2637 Hz .. 26580 Hz
        m_aPostCoeff[0] = c;
        m_aPostCoeff[1] = c;
    }
}

void Distortion::applyResume()
{
    m_aShaper.clear();
    m_vPreState = Vec4::zero();
    m_vPostState = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

void Distortion::processBuffer(const float* const* in, float** out, int frames)
{
    if (CpuFeatures::hasAvx())
        runBufferAvx(in, out, frames);
    else
        runBuffer(in, out, frames);
}

[[gnu::target("avx"), gnu::flatten]] void Distortion::runBufferAvx(const float* const* in, float** out, int frames)
{
    runBuffer(in, out, frames);
}

inline void Distortion::runBuffer(const float* const* in, float** out, int frames)
{
    // The mono sum of the sanitized channels, a stretch at a time, in one
    // pass over both.
    constexpr int stretch = SanitizedStereo::c_iFrames;
    for (int start = 0; start < frames; start += stretch) {
        const int n = frames - start < stretch ? frames - start : stretch;
        alignas(16) float x[stretch];
        Sanitize::sum(in[0] != nullptr ? in[0] + start : nullptr, in[1] != nullptr ? in[1] + start : nullptr, x, n);
        runFilters(x, n);
        runStage(x, n);
        copyToBoth(x, n, out[0] + start, out[1] + start);
    }
}

void Distortion::processFrame(float l, float r, float& outL, float& outR)
{
    float x = l + r;
    runFilters(&x, 1);
    runStage(&x, 1);
    outL = outR = x;
}

// The high-passes c on the mono sum and on the Treble low-passes of the frame
// before, the drive and pre-emphasis gains, and the Treble low-passes (post
// lanes 0 and 1) of the 25.957 Hz high-pass and of the pre-emphasised sum.
// The Mid-corner high-pass (lane 2) of the sum runs in lane 0 of its own
// vector beside the others (scalar operations, whose upper lanes keep those
// of their first operand: the sum's load leaves them 0, so the pre-emphasised
// sum needs no insertion): it does not depend on the low-passes, and in the
// vector it would put its operations on their loop. Lanes 2 and 3 of the
// vector high-pass take post lanes 2 and 3 as they are; nothing reads them
// (lane 2's state is the scalar one's at the end).
inline void Distortion::runFilters(float* x, int frames)
{
    // Lanes 0 and 1 of the filter states and coefficients swapped for the
    // loop: the 25.957 Hz high-pass in lane 0 and the Bass one in lane 1, the
    // Treble low-pass of the pre-emphasised sum in lane 0 and that of the
    // 25.957 Hz high-pass in lane 1, so that the low-passes' input is one
    // unpack of the sum and the high-passes (one shuffle fewer on the
    // filters' loop).
    Vec4 gains = m_aRamp.current(0);
    const Vec4 gainStep = m_aRamp.step(0);
    const Vec4 preCoeff = Vec4::shuffle<1, 0, 2, 3>(m_aPreCoeff.get());
    const __m128 midCoeff = _mm_set_ss(m_aPreCoeff[2]);
    const Vec4 postCoeff = Vec4::shuffle<1, 0, 2, 3>(m_aPostCoeff.get());
    Vec4 pre = Vec4::shuffle<1, 0, 2, 3>(m_vPreState);
    __m128 preMid = Vec4::splat<2>(m_vPreState).get();
    Vec4 post = Vec4::shuffle<1, 0, 2, 3>(m_vPostState);
    for (int i = 0; i < frames; ++i) {
        gains += gainStep;
        const __m128 sum = _mm_load_ss(x + i);
        const __m128 mid = _mm_sub_ss(sum, preMid); // OnePole::highPass in lane 0
        preMid = _mm_add_ss(preMid, _mm_mul_ss(mid, midCoeff));
        const __m128 emphasised = _mm_add_ss(sum, _mm_mul_ss(_mm_unpackhi_ps(gains.get(), gains.get()), mid));
        const Vec4 u = OnePole::highPass(pre, post, preCoeff);
        OnePole::lowPass(post, Vec4(_mm_unpacklo_ps(emphasised, u)), postCoeff);
        x[i] = (gains * Vec4::splat<1>(u)).first();
    }
    m_aRamp.setCurrentVector(0, gains);
    m_vPreState = Vec4::shuffle<1, 0, 2, 3>(pre).withLane(2, _mm_cvtss_f32(preMid));
    m_vPostState = _mm_shuffle_ps(post, m_vPostState, _MM_SHUFFLE(3, 2, 0, 1));
}

// The clipping stage, its three output gains (direct, low branch, shelf
// branch) and the tone network's low-passes (post lanes 2 and 3).
inline void Distortion::runStage(float* x, int frames)
{
    Vec4 gains = m_aRamp.current(1);
    const Vec4 gainStep = m_aRamp.step(1);
    const Vec4 postCoeff = m_aPostCoeff.get();
    Vec4 post = m_vPostState;
    m_aShaper.run(x, frames, [&](int i, Vec4 shaped) {
        gains += gainStep;
        const Vec4 out = shaped * gains;
        OnePole::lowPass(post, out, postCoeff);
        x[i] = out.first() + Vec4::splat<2>(post).first() + Vec4::splat<3>(post).first();
    });
    m_aRamp.setCurrentVector(1, gains);
    m_vPostState = _mm_shuffle_ps(m_vPostState, post, _MM_SHUFFLE(3, 2, 1, 0));
}

} // namespace QZ::DSP
