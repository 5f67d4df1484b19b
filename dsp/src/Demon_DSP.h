// The Demon: a distortion with a sweepable mid boost before the clipper and a
// three-band equaliser with sweepable bands after it. The mono sum is
// high-passed at Bottom Freq, low-passed at 4978 Hz, multiplied by
// 20.5999146 and given a band-pass boost (Gain at Boost Freq); it is clipped
// at four times the rate on curve 0 around entry 128, DC-blocked at 2.43 Hz,
// low-passed at Bright Freq, scaled by Volume and given a treble peak, a bass
// band and a mid band, which Scoop replaces by a deep cut (and 4 dB more
// volume).
//
// Four filter chains run side by side; each later chain works on what the one
// before it gave one frame earlier. The lamp envelope rides in lane 3 of the
// band filters.
//
//   smoother lanes: a0 pre gain (fixed), a1 volume, a2 Bass, a3 Mid;
//                   k0 Gain, k1 Treble (k2, k3 nothing)
//   high-pass c:    0 Bottom Freq, 1 2.4307 Hz, 2 17.324 Hz, 3 lower Mid corner
//   low-pass e:     0 4978.03 Hz, 1 Bright Freq, 2 Bass Freq, 3 upper Mid corner
//   band f, q:      0 Boost Freq (0.61), 1 Treble Freq (0.464), 2 idle,
//                   3 lamp envelope (8.1758 Hz)
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"

namespace QZ::DSP {

class Demon : public DriveKernel<Demon, 2> {
public:
    enum eKnob { eVolume, eGain, eBass, eMid, eTreble, eScoop, eBottomF, eBoostF, eBassF, eMidF, eTrebleF, eBrightF };

    static constexpr int c_iCurve = 0; // s_diodeclippingTS9, 0 at entry 128
    static constexpr float c_fBias = 128.0f;
    static constexpr float c_fPreGain = 20.5999146f;
    // The mid band's weight with Scoop on: a gain of -0.02287 (-32.8 dB).
    static constexpr float c_fScoopWeight = -1.02286804f;
    // The lamp lights from a smoothed square of 54.61 curve entries and is
    // full at 273.07.
    static constexpr float c_fLampScale = 0.0045776367f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamGain(float x) { setKnob(eGain, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamMid(float x) { setKnob(eMid, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamScoop(bool on) { setKnob(eScoop, on ? 1.0f : 0.0f); }
    void setParamBottomF(float x) { setKnob(eBottomF, x); }
    void setParamBoostF(float x) { setKnob(eBoostF, x); }
    void setParamBassF(float x) { setKnob(eBassF, x); }
    void setParamMidF(float x) { setKnob(eMidF, x); }
    void setParamTrebleF(float x) { setKnob(eTrebleF, x); }
    void setParamBrightF(float x) { setKnob(eBrightF, x); }

    // For inspection.
    const tLanes& highPassCoeff() const { return m_aHighCoeff; }
    const tLanes& lowPassCoeff() const { return m_aLowCoeff; }
    const tLanes& bandFrequency() const { return m_aBandFreq; }

private:
    friend DriveKernel;

    // Damping of the band filters: Boost Freq, Treble Freq, idle, lamp.
    alignas(16) static constexpr float c_fDemonDamping[4] = {0.61f, 0.464f, 1.0f, 1.0f};

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);
    float lampLevel() const { return c_fLampScale * m_vBand.lane(3); }

    bool scoop() const { return knob(eScoop) >= 0.5f; }
    void applyVolume();
    void applyMid();

    tLanes m_aHighCoeff;           // c
    tLanes m_aLowCoeff;            // e
    tLanes m_aBandFreq;            // f
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vStageIn;               // z
    Vec4 m_vHighState;             // h
    Vec4 m_vLowState;              // s
    Vec4 m_vBand;                  // b
    Vec4 m_vLow;                   // l
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void Demon::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 z = m_vStageIn.withLane(0, l + r);
    const Vec4 u = OnePole::highPass(m_vHighState, z, m_aHighCoeff.get());
    OnePole::lowPass(m_vLowState, u, m_aLowCoeff.get());
    alignas(16) float y[4];
    (m_aRamp.current(0) * m_vLowState).store(y);
    alignas(16) float k[4];
    m_aRamp.current(1).store(k);
    // The lamp's input: the square of the clipper input of the frame before.
    const float before = m_aShaper.input(0);
    const float p = before * before;
    const Vec4 bandIn(k[0] * y[0], k[1] * y[1], p, p);
    const Vec4 feedback = Vec4::select(laneMask(true, true, false, false), m_vLow, Vec4::zero());
    m_vBand += m_aBandFreq.get() * (bandIn - Vec4::load(c_fDemonDamping) * m_vBand - feedback);
    m_vLow += m_aBandFreq.get() * m_vBand;
    alignas(16) float b[4];
    m_vBand.store(b);
    const float clipIn = b[0] + y[0];
    const float d = m_aShaper.process(clipIn);
    const float treble = b[1] + y[1];
    const float bass = z.lane(2) + y[2];
    outL = outR = z.lane(3) + y[3];
    m_vStageIn = Vec4(0.0f, d, treble, bass);
}

} // namespace QZ::DSP
