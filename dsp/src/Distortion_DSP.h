// The "Distortion": a diode-clipping distortion. The mono sum gets a -3 dB
// high shelf above the Mid corner and two Treble low-passes, is high-passed
// at 25.957 Hz and at the Bass corner, driven by 68 to 95 dB (times 4) into
// curve 1 at four times the rate, centred on the curve's zero crossing, and
// reaches the output through a tone network that crossfades a 311 Hz
// low-pass and a bass-cut copy (-17 dB at DC) of the clipped signal.
//
// Both filter banks are single four-lane vectors; each later stage works on
// what the stage before it gave one frame earlier.
//
//   smoother lanes:  A0 drive gain, A2 pre-emphasis gain, B0 direct output,
//                    B2 low branch, B3 shelf branch (A1, A3, B1 unused)
//   high-passes c:   0 Bass, 1 25.957 Hz, 2 Mid corner
//   low-passes e:    0 and 1 Treble, 2 311.13 Hz, 3 1224.0 Hz
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"

namespace QZ::DSP {

class Distortion : public DriveKernel<Distortion, 2> {
public:
    enum eKnob { eTone, eVolume, eDrive, eBass, eMid, eTreble };

    static constexpr int c_iCurve = 1; // s_diodeclippingMT2
    // Where the straight line between entries 126 and 127 of curve 1 crosses 0.
    static constexpr float c_fBias = 126.924797f;

    void setParamTone(float x) { setKnob(eTone, x); }
    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamDrive(float x) { setKnob(eDrive, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamMid(float x) { setKnob(eMid, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }

    // For inspection.
    const tLanes& preCoeff() const { return m_aPreCoeff; }
    const tLanes& postCoeff() const { return m_aPostCoeff; }

private:
    friend DriveKernel;

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);

    // The pre-emphasis shelf's gain, -3 dB.
    static float preEmphasis() { return ExpTable::getGainFromDB(-3.0f); }
    void applyOutputGains();
    void applyMid();

    float m_fShelf = 0.0f;         // m - 1 with m = -17 dB
    tLanes m_aPreCoeff;            // c
    tLanes m_aPostCoeff;           // e
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vStageIn;               // z
    Vec4 m_vPreState;              // h
    Vec4 m_vPostState;             // s
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void Distortion::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    const float x = l + r;
    const Vec4 u = OnePole::highPass(m_vPreState, m_vStageIn.withLane(2, x), m_aPreCoeff.get());
    alignas(16) float p[4];
    (m_aRamp.current(0) * u).store(p);
    const float d = m_aShaper.process(p[0]);
    alignas(16) float out[4];
    (Vec4(d) * m_aRamp.current(1)).store(out);
    // Lane 0 the Treble low-pass of the 25.957 Hz high-pass, lane 1 that of
    // the pre-emphasised input, lanes 2 and 3 the tone network's low-passes.
    OnePole::lowPass(m_vPostState, Vec4(u.lane(1), x + p[2], out[2], out[3]), m_aPostCoeff.get());
    alignas(16) float s[4];
    m_vPostState.store(s);
    outL = outR = out[0] + s[2] + s[3];
    m_vStageIn = Vec4(s[0], s[1], 0.0f, 0.0f);
}

} // namespace QZ::DSP
