// The Big Fuzz Psi: a two-stage fuzz whose whole circuit runs at four times
// the rate. An input gain stage (high-pass 43.65 Hz, Sustain gain, Treble
// low-pass) feeds two clipping stages; each high-passes its input at the Bass
// corner, adds the output of its diode curve (curve 23, read within
// rate-dependent bounds), multiplies by its stage gain and low-passes the sum;
// its curve reads that node less an integrator of its own output. A tone
// stack blends a 493.88 Hz low-pass and a 3729.31 Hz high-pass of the second
// stage, and the 16-tap decimator brings the result back to the base rate.
//
// The four circuit nodes share one vector; in every sub-step each node reads
// its neighbours' values from the sub-step before.
//
//   smoother lanes: 0 high-pass branch A, 1 direct branch Bd, 2 sustain Sg,
//                   3 low-pass branch Lt (stepped four times per frame)
//   node lanes:     0 first clipping stage, 1 second clipping stage,
//                   2 input stage, 3 tone stack
#pragma once

#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/Upsampler_DSP.h"

namespace QZ::DSP {

class BigFuzzPsi : public DriveKernel<BigFuzzPsi, 1, 4> {
public:
    enum eKnob { eVolume, eSustain, eTone, eBass, eTreble };

    static constexpr int c_iCurve = 23; // s_diodeCurrentBigFuzz, odd about 127.5
    static constexpr float c_fBias = 127.5f;
    // The lamp lights from an envelope of 0.0025 and is full at 0.0125.
    static constexpr float c_fLampScale = 99.99999f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamSustain(float x) { setKnob(eSustain, x); }
    void setParamTone(float x) { setKnob(eTone, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }

    float getLamp() const { return displayDriveLamp(); }

    // For inspection.
    const tLanes& clampMin() const { return m_aClampMin; }
    const tLanes& clampMax() const { return m_aClampMax; }
    const tLanes& couplingCoeff() const { return m_aCouplingCoeff; }
    const tLanes& nodeCoeff() const { return m_aNodeCoeff; }
    const tLanes& integratorRate() const { return m_aIntegRate; }

private:
    friend DriveKernel;

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);
    float lampLevel() const { return c_fLampScale * m_fLampEnvelope; }

    void applyBranches();
    void setClamp(int stage, float r);

    float m_fLampCoeff = 0.0f;     // 8.1758 Hz at the frame rate
    tLanes m_aClampMin;
    tLanes m_aClampMax;
    tLanes m_aIntegRate;     // E: (125 / fs, 150 / fs, 0, 0)
    tLanes m_aCouplingCoeff; // G: (Bass, Bass, 43.6535 Hz, 3729.31 Hz)
    tLanes m_aNodeCoeff;     // P: (1864.66 Hz, 1318.51 Hz, Treble, 493.88 Hz)
    const float* m_pCurve = driveCurve(c_iCurve);
    Upsampler<4> m_aInput;     // X
    Decimator<4> m_aDecimator; // O and the three blocks before
    Vec4 m_vNodeIn;            // B
    Vec4 m_vCouplingState;     // F
    Vec4 m_vNodeState;         // C
    Vec4 m_vIntegState;        // D
    float m_fLampEnvelope = 0.0f;
};

} // namespace QZ::DSP
