// The Cat: a diode-clipping distortion. The mono sum is low-passed by a
// resonant Treble filter (plus a tenth of the dry input), high-passed at the
// Bass corner and passed through a gain stage that adds an amplified
// band-pass copy of itself, whose band slides down as Distortion rises; it is
// clipped at four times the rate on curve 21 around entry 128, loses its DC
// at 7.2838 Hz and reaches the output through the Filter low-pass (gain
// Volume) and the Balls low-pass (gain Volume x Balls).
//
// Four filters run side by side in the lanes of one one-pole bank and one
// state-variable bank; each later stage works on what the stage before it
// gave one frame earlier.
//
//   smoother lanes:  0 clip scale (fixed), 1 band gain, 2 Filter gain, 3 Balls gain
//   one-pole lanes:  0 passes its input, 1 Bass high-pass, 2 7.2838 Hz high-pass,
//                    3 lamp envelope (8.1758 Hz)
//   band filters:    0 Treble low-pass (q 0.46), 1 gain-stage band-pass,
//                    2 Filter low-pass, 3 Balls low-pass
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"

namespace QZ::DSP {

class Cat : public DriveKernel<Cat> {
public:
    enum eKnob { eVolume, eDistortion, eFilter, eBass, eBalls, eTreble, eTone };

    static constexpr int c_iCurve = 21; // s_diodeclippingRat, 0.010856806 at entry 128
    static constexpr float c_fBias = 128.0f;
    // Signal to curve entries: an input of 1 moves 63.4095116 entries.
    static constexpr float c_fClipScale = 63.4095116f;
    // The lamp lights from a smoothed square of 67.33 curve units and is full
    // at 336.6.
    static constexpr float c_fLampScale = 0.0037131652f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamDistortion(float x) { setKnob(eDistortion, x); }
    void setParamFilter(float x) { setKnob(eFilter, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamBalls(float x) { setKnob(eBalls, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamTone(float x) { setKnob(eTone, x); }

    // For inspection.
    const tLanes& onePoleCoeff() const { return m_aOnePoleCoeff; }
    const tLanes& bandFrequency() const { return m_aBandFreq; }
    const tLanes& bandDamping() const { return m_aBandDamping; }

private:
    friend DriveKernel;

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);
    float lampLevel() const { return c_fLampScale * m_vOnePoleState.lane(3); }

    float volumeGain() const;
    float ballsFactor() const;
    void applyGainStage();

    tLanes m_aOnePoleCoeff; // c
    tLanes m_aBandFreq;     // f
    tLanes m_aBandDamping;  // q
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vStageIn;        // z
    Vec4 m_vOnePoleState;   // h
    Vec4 m_vBand;           // b
    Vec4 m_vLow;            // l
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void Cat::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    alignas(16) float g[4];
    m_aRamp.current(0).store(g);
    const float x = l + r;
    const Vec4 z = m_vStageIn.withLane(0, x);
    alignas(16) float u[4];
    OnePole::highPass(m_vOnePoleState, z, m_aOnePoleCoeff.get()).store(u);
    const Vec4 bandIn(u[0], u[1], u[2], u[2]);
    // Only the two resonant lanes feed their low-pass state back.
    const Vec4 feedback = Vec4::select(laneMask(true, true, false, false), m_vLow, Vec4::zero());
    m_vBand += m_aBandFreq.get() * (bandIn - m_aBandDamping.get() * m_vBand - feedback);
    m_vLow += m_aBandFreq.get() * m_vBand;
    alignas(16) float b[4];
    m_vBand.store(b);
    const float treble = 0.1f * x + m_vLow.first();
    const float clipIn = g[0] * u[1] + g[1] * b[1];
    const float d = m_aShaper.process(clipIn);
    outL = outR = g[2] * b[2] + g[3] * b[3];
    const float previous = m_aShaper.input(1);
    m_vStageIn = Vec4(x, treble, d, previous * previous);
}

} // namespace QZ::DSP
