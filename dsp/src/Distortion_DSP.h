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
// A buffer runs in two passes over each stretch of its input: the filters
// before the clipping stage with the Treble low-passes that feed them back
// (post lanes 0 and 1), then the clipping stage with the tone network (post
// lanes 2 and 3). The lanes of a vector filter are computed apart, so the two
// passes give the bits of running every frame whole; the clipping stage's long
// path from input to output then no longer sits in the loop of the feedback
// filters. The high-passes' inputs z are post lanes 0 and 1 and the sum.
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

    void processBuffer(const float* const* in, float** out, int frames);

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

    // The buffer's stretches (baseline x86-64 and AVX encodings of one loop).
    void runBuffer(const float* const* in, float** out, int frames);
    [[gnu::target("avx")]] void runBufferAvx(const float* const* in, float** out, int frames);
    // In place: the mono sums x become the clipping stage's inputs.
    void runFilters(float* x, int frames);
    // In place: the stage inputs become the output.
    void runStage(float* x, int frames);

    // The pre-emphasis shelf's gain, -3 dB.
    static float preEmphasis() { return ExpTable::getGainFromDB(-3.0f); }
    void applyOutputGains();
    void applyMid();

    float m_fShelf = 0.0f;         // m - 1 with m = -17 dB
    tLanes m_aPreCoeff;            // c
    tLanes m_aPostCoeff;           // e
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vPreState;              // h
    Vec4 m_vPostState;             // s
};

} // namespace QZ::DSP
