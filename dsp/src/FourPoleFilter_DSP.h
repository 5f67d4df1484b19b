// The ProFilter's kernel: a resonant stereo multimode filter of four coupled
// state-variable sections. Section A gives the 2-pole low-pass, band-pass and
// high-pass; sections B, C and D, driven by A's outputs, give the 4-pole ones.
// Mode fades low-pass -> band-pass -> high-pass, Slope fades 2-pole -> 4-pole,
// and section B's low-pass, fed back through a soft saturator into A's input,
// makes the resonance. Coefficients and output weights glide over about 20 ms.
//
// Setters (any thread) store their normalised input and post a pending bit;
// the audio thread recomputes coefficients and weights from the inputs at its
// next control tick, so the result never depends on the order of the calls.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RateHandover_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class FourPoleFilter : public EffectBase {
public:
    bool init() override;
    void resume() override;
    void updateRateDependantValues() override;

    // x normalised 0..1.
    void setParamCutOff(float x);       // 50 * 200^x Hz
    void setParamResonance(float x);    // piecewise-linear resonance 0 .. 0.94
    void setParamCrossFadeLBH(float m); // 0 low-pass, 0.5 band-pass, 1 high-pass
    void setParamCrossFade24(float s);  // 0 2-pole, 1 4-pole

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // The mapped resonance of a normalised value; steps down at 0.75.
    static float resonanceOf(float x);

    // For inspection: the feedback amount k, the damping lanes (2k - 2 for
    // section A in lanes 0 and 1, 1.6k - 2 for section B in lanes 2 and 3) and
    // the coupling of sections B, C and D.
    float feedbackAmount() const { return m_fFeedback; }
    float dampingLane(int lane) const { return m_fDamping[lane & 3]; }
    float coupling() const { return m_fCoupling; }
    // Lanes 0..7: fA, fBCD, wLP2, wLP4, wBP2, wBP4, wHP2, wHP4.
    const ParamRamp8& ramp() const { return m_aRamp; }

private:
    enum : uint32_t { ePendingSettings = 1, ePendingRate = 2, ePendingResume = 4 };
    enum eLane { eFA, eFBCD, eLP2, eLP4, eBP2, eBP4, eHP2, eHP4 };

    struct tInputs {
        float fCutoff = 0.0f;
        float fResonance = 0.0f;
        float fMode = 0.0f;
        float fSlope = 0.0f;
    };

    void setInput(float& field, float x);
    void applyCoefficients();
    void applyWeights();
    void settleDamping();
    void step(float inL, float inR, float& outL, float& outR);

    // Audio thread (or while the kernel cannot run).
    float m_fOmegaFactor = 0.0f; // 6.283 / sample rate
    float m_fFeedback = 0.0f;    // k
    float m_fCoupling = -2.0f;   // D = 1.6k - 2 of sections B, C, D
    alignas(16) float m_fDamping[4] = {-2.0f, -2.0f, -2.0f, -2.0f};
    ParamRamp8 m_aRamp;
    Vec4 m_vBand1; // band states: A (lanes 0, 1), B (lanes 2, 3)
    Vec4 m_vBand2; // band states: C (lanes 0, 1), D (lanes 2, 3)
    Vec4 m_vLow1;  // low-pass states: A, B
    Vec4 m_vLow2;  // low-pass states: C, D

    // Setter side.
    tInputs m_aInputs;
    RateHandover m_aRate;
    uint32_t m_uPending = 0;
};

} // namespace QZ::DSP
