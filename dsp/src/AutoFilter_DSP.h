// The AutoFilter's kernel: an envelope-controlled stereo state-variable
// filter. A peak follower measures the louder input channel, maps the level
// to a filter frequency that rises (Up) or falls (Down) with it and smooths
// that control; each channel's filter gives low-pass, band-pass and
// high-pass, cross-faded by Mode and mixed with the (low-cut) dry signal by
// Wet. Four lanes run together: the left and right filters, the peak decay
// and the control smoothing.
//
// Setters (any thread) store their value and post a pending bit; the audio
// thread derives the per-sample values from them at its next control tick.
// Wet and Mode glide over about 20 ms through the mix ramp.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RateHandover_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class AutoFilter : public EffectBase {
public:
    // Bounds of the held peak: silence sits at the floor, and very loud or
    // very sensitive settings stop at the ceiling instead of running on.
    static constexpr float kPeakFloor = 1.53f;
    static constexpr float kPeakCeiling = 5.4f;
    // Wet gain of the filtered paths, about +3 dB.
    static constexpr float kWetGain = 1.4191f;

    bool init() override;
    void resume() override;
    void updateRateDependantValues() override;

    // x normalised 0..1.
    void setParamSens(float x);    // level gain 17.5 .. 38.6 dB
    void setParamBias(float x);    // offset 5x added to the scaled level
    void setParamUpDown(bool up);  // sweep up (true) or down with the level
    void setParamRange(float x);   // sweep scale 10^((12x - 3)/20)
    void setParamPeak(float x);    // resonance: damping 2 x 10^((-15x - 6)/20)
    void setParamAttack(float x);  // control smoothing 5 .. 80 ms
    void setParamRelease(float x); // peak decay 50 .. 800 ms
    void setParamMode(float x);    // 0 low-pass, 0.5 band-pass, 1 high-pass
    void setParamWet(float x);     // dry 1 - x, filtered 1.4191 x

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // Attack frequency A (Hz) and release frequency R (Hz) of normalised values.
    static float attackHz(float x);
    static float releaseHz(float x);

    // For inspection.
    float peak() const { return m_vS1.lane(2); }
    float control() const { return m_vS1.lane(3); }
    // The filter's frequency coefficient for the control as it stands.
    float filterCoefficient() const;
    float lowCutCoefficient() const { return m_vSmoothing.lane(0); }
    float detectorCoefficient() const { return m_vSmoothing.lane(2); }
    float ceiling() const { return m_fCeiling; }
    float damping() const { return m_fDamping; }
    // Lanes 0..3: dry, low-pass, band-pass and high-pass gains.
    const ParamRamp4& ramp() const { return m_aRamp; }

private:
    enum : uint32_t { ePendingSettings = 1, ePendingRate = 2, ePendingResume = 4 };

    struct tInputs {
        float fSens = 0.0f;
        float fBias = 0.0f;
        uint32_t uUp = 0;
        float fRange = 0.0f;
        float fPeak = 0.0f;
        float fAttack = 0.0f;
        float fRelease = 0.0f;
        float fMode = 0.0f;
        float fWet = 0.0f;
    };

    void setInput(float& field, float x);
    void applySettings();
    void step(float inL, float inR, float& outL, float& outR);

    // Audio thread (or while the kernel cannot run).
    ParamRamp4 m_aRamp;
    Vec4 m_vX;         // inputs; lanes 2, 3 the low-cut inputs of the sample before
    Vec4 m_vE;         // low-cut states; lanes 2, 3 the detector states
    Vec4 m_vS1;        // band-pass states; lane 2 the peak, lane 3 the control
    Vec4 m_vS2;        // low-pass states (lanes 2, 3 unused)
    Vec4 m_vSmoothing; // low-cut, low-cut, detector, detector coefficients
    float m_fRadPerHz = 0.0f;
    float m_fSensitivity = 0.0f;
    float m_fOffset = 0.0f;
    float m_fSlope = 0.0f;     // r
    float m_fIntercept = 0.0f; // t
    float m_fDamping = 1.0f;   // k
    float m_fCeiling = 0.0f;
    float m_fReleaseCoeff = 0.0f;
    float m_fAttackCoeff = 0.0f;

    // Setter side.
    tInputs m_aInputs;
    RateHandover m_aRate;
    uint32_t m_uPending = 0;
};

} // namespace QZ::DSP
