// The Treble Booster's kernel: per channel a one-pole high-pass whose corner
// and gain rise together with "Boost" (25.96 Hz at 0 dB to 2637 Hz at
// +40 dB), then a one-pole low-pass at the "Bright" corner (830.61 Hz to
// 14917 Hz) on the high-pass output of the sample before. The channels stay
// apart; both filters and the gain glide over 20 ms.
//
//   gains (smoother vector 0):        lanes 2, 3 the left and right output gain
//   coefficients (smoother vector 1): lanes 0, 1 the high-passes, 2, 3 the low-passes
//   input X: left, right, and their high-pass outputs of the sample before
//   state Y: left and right high-pass states, left and right low-pass states
#pragma once

#include "dsp/src/DriveKernel_DSP.h"

namespace QZ::DSP {

class VaneTrebleBooster : public DriveKernel<VaneTrebleBooster, 2> {
public:
    enum eKnob { eBoost, eBright };

    void setParamBoost(float x) { setKnob(eBoost, x); }
    void setParamBright(float x) { setKnob(eBright, x); }

private:
    friend DriveKernel;

    void initModel() {}
    void applyRates() { m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate; }
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);

    Vec4 m_vInput; // X
    Vec4 m_vState; // Y
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void VaneTrebleBooster::processFrame(float l, float r, float& outL, float& outR)
{
    const __m128 x = m_vInput.get();
    const Vec4 in = _mm_shuffle_ps(_mm_unpacklo_ps(_mm_set_ss(l), _mm_set_ss(r)), x, _MM_SHUFFLE(3, 2, 1, 0));
    m_aRamp.advance();
    const Vec4 d = in - m_vState;
    const __m128 dv = d.get();
    m_vInput = _mm_movelh_ps(dv, dv); // the two high-pass outputs, kept for the next sample
    m_vState += m_aRamp.current(1) * d;
    alignas(16) float out[4];
    (m_aRamp.current(0) * m_vState).store(out);
    outL = out[2];
    outR = out[3];
}

} // namespace QZ::DSP
