// The Fuzz Ace: a transistor fuzz. The mono sum is low-passed at the Treble
// corner, high-passed at the Bass corner, multiplied by the fuzz gain (65 to
// 90 dB, times 12.0832) and read at four times the rate on curve 22 around
// entry 125.44; the result loses its DC at 6.1249 Hz and is scaled by Volume.
// Both outputs carry it.
//
// The tone filters, the DC blocker and the lamp envelope are the four lanes
// of one vector; each reads its neighbour's value from the frame before.
//
//   smoother lanes: 0 output volume, 1 fuzz gain, 2 and 3 nothing
//   filter lanes:   0 DC blocker (6.1249 Hz), 1 Bass, 2 Treble, 3 lamp (8.1758 Hz)
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"

namespace QZ::DSP {

class FuzzAce : public DriveKernel<FuzzAce> {
public:
    enum eKnob { eVolume, eFuzz, eBass, eTreble };

    static constexpr int c_iCurve = 22; // s_transistorclippingFuzzAce, negative throughout
    static constexpr float c_fBias = 125.44f;
    // What curve 22 gives at the bias: the rest value of the shaped signal.
    static constexpr float c_fRestOutput = -5.29264f;
    // The lamp lights from an envelope of 725 (squared curve entries) and is
    // full at 3625.
    static constexpr float c_fLampScale = 0.00034483138f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamFuzz(float x) { setKnob(eFuzz, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }

    // For inspection.
    const tLanes& filterCoeff() const { return m_aFilterCoeff; }

private:
    friend DriveKernel;

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);
    float lampLevel() const { return c_fLampScale * m_vFilterState.lane(3); }

    tLanes m_aFilterCoeff;
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vStageOut;   // output sample, driven signal, its square twice
    Vec4 m_vFilterState;
};

} // namespace QZ::DSP
