// The MeZone's kernel: a high-gain distortion with a three-control
// equaliser before the clipper and a four-control one after it. The mono sum
// is high-passed at Pre Bass, driven by +70.56 to +110.56 dB into a resonant
// band-pass at Pre Mid Freq (Pre Mid-Q narrows it, the gain at its centre
// stays the drive), low-passed at Pre Treble and clipped at four times the
// rate on curve 1 around its zero crossing; then a fixed -10 dB shelf above
// 830.61 Hz, the Bass peak, a +6.70 dB voicing peak at 103.83 Hz, the Treble
// shelf, the Mid peak at Mid Freq, a +10 dB voicing peak at 4978.03 Hz and
// Volume.
//
// Four filter chains run side by side; each later chain works on what the one
// before it gave one frame earlier. Lane 1 carries no signal.
//
//   smoother lanes: g0 pre gain, g1 volume, g2 fixed shelf, g3 Treble;
//                   k0 low voicing peak, k1 high voicing peak, k2 Bass, k3 Mid
//   one-pole c:     0 Pre Bass high-pass, 2 830.61 Hz shelf, 3 Treble shelf
//   band f, q:      0 Pre Mid band, 2 Bass peak, 3 Mid peak
//   peak p, r:      0 Pre Treble low-pass, 2 103.83 Hz, 3 4978.03 Hz
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"

namespace QZ::DSP {

class Zone : public DriveKernel<Zone, 2> {
public:
    enum eKnob { eVolume, eBass, eMid, eMidFreq, eTreble, eDistortion, ePreBass, ePreMidQ, ePreMidFreq, ePreTreble };

    static constexpr int c_iCurve = 1; // s_diodeclippingMT2
    // The index at which curve 1 crosses zero (between entries 126 and 127).
    static constexpr float c_fBias = 126.925102f;
    // The voicing peaks' weights: 1.1627 x 0.264 and 2.1623 x 0.574.
    static constexpr float c_fLowPeak = 0.306953f;
    static constexpr float c_fHighPeak = 1.241160f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamMid(float x) { setKnob(eMid, x); }
    void setParamMidFreq(float x) { setKnob(eMidFreq, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamDistortion(float x) { setKnob(eDistortion, x); }
    void setParamPreBass(float x) { setKnob(ePreBass, x); }
    void setParamPreMidQ(float x) { setKnob(ePreMidQ, x); }
    void setParamPreMidFreq(float x) { setKnob(ePreMidFreq, x); }
    void setParamPreTreble(float x) { setKnob(ePreTreble, x); }

    // For inspection.
    const tLanes& onePoleCoeff() const { return m_aOnePoleCoeff; }
    const tLanes& bandFrequency() const { return m_aBandFreq; }
    const tLanes& bandDamping() const { return m_aBandDamping; }
    const tLanes& peakFrequency() const { return m_aPeakFreq; }
    // The lanes of the chains' states, to see that lane 1 stays silent.
    Vec4 stateLanes(int which) const;

private:
    friend DriveKernel;

    // Damping of the peak filters: lanes 0 and 1 one-pole low-passes, lanes 2 and
    // 3 the voicing peaks.
    alignas(16) static constexpr float c_fZonePeakDamping[4] = {1.0f, 1.0f, 0.264f, 0.574f};

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);

    void applyPreBand();
    void applyMid();

    tLanes m_aOnePoleCoeff;        // c
    tLanes m_aBandFreq;            // f
    tLanes m_aBandDamping;         // q
    tLanes m_aPeakFreq;            // p
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vStageIn;               // z
    Vec4 m_vOnePoleState;          // h
    Vec4 m_vBand;                  // b
    Vec4 m_vLow;                   // l
    Vec4 m_vPeakBand;              // b'
    Vec4 m_vPeakLow;               // l'
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void Zone::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 g = m_aRamp.current(0);
    const Vec4 k = m_aRamp.current(1);
    const Vec4 zv = m_vStageIn.withLane(0, l + r);
    const Vec4 u = OnePole::highPass(m_vOnePoleState, zv, m_aOnePoleCoeff.get());
    // Lane 0 the drive-scaled high-pass, lanes 2 and 3 high shelves.
    const Vec4 shelves = Vec4::select(laneMask(false, false, true, true), zv, Vec4::zero());
    const Vec4 e = shelves + g * u;
    m_vBand += m_aBandFreq.get() * (e - m_aBandDamping.get() * m_vBand - m_vLow);
    m_vLow += m_aBandFreq.get() * m_vBand;
    // Lane 0 keeps the band-pass alone, lanes 2 and 3 add the weighted band.
    const Vec4 kept = Vec4::select(laneMask(false, false, true, true), e, Vec4::zero());
    const Vec4 weights = Vec4::select(laneMask(false, false, true, true), k, Vec4(1.0f));
    const Vec4 t = kept + weights * m_vBand;
    const Vec4 peakFeedback = Vec4::select(laneMask(false, false, true, true), m_vPeakLow, Vec4::zero());
    m_vPeakBand += m_aPeakFreq.get() * (t - Vec4::load(c_fZonePeakDamping) * m_vPeakBand - peakFeedback);
    m_vPeakLow += m_aPeakFreq.get() * m_vPeakBand;
    // Lane 2 adds the low voicing peak, lane 3 the high one.
    const __m128 kv = k.get();
    const Vec4 voicing = _mm_movelh_ps(kv, kv); // k0, k1, k0, k1
    alignas(16) float o[4];
    (t + voicing * m_vPeakBand).store(o);
    outL = outR = g.lane(1) * o[3];
    const float d = m_aShaper.process(m_vPeakBand.first());
    m_vStageIn = Vec4(0.0f, 0.0f, d, o[2]);
}

} // namespace QZ::DSP
