// Stereo volume of the volume pedal: the level set by the pedal position,
// shaped by the level at full travel, the attenuation at the heel and the
// level at half travel, reached through a 20 ms ramp.
//
// Level in dB = V + M x (1 - p)(1 - 4hp): V at the toe, V + M at the heel,
// V + M (0.5 - h) at half travel (the parabola term vanishes at both ends).
//
// Threads: the four settings go over as single relaxed values; the audio
// thread turns them into the ramp's target at its next control tick, so the
// target always follows the newest settings whatever order they came in.
// Resume (fade in from silence) and a new rate are posted the same way.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"

namespace QZ::DSP {

class SmoothVolume : public EffectKernel<SmoothVolume> {
public:
    SmoothVolume() = default;
    ~SmoothVolume() override = default;

    bool init() override;
    // The next control tick fades in from silence to the target.
    void resume() override;
    // The 20 ms ramp for the new rate and period.
    void updateRateDependantValues() override;

    void setParamPedal(float x);  // p = x
    void setParamVolume(float x); // V = 40x - 20 dB
    void setParamMin(float x);    // M = 80x - 80 dB
    void setParamMid(float x);    // h = x - 0.5
    // Asks for the target to be recomputed from the four settings.
    void setAmp();

    // The level in dB and the linear gain the settings ask for.
    float getLevelDB() const;
    static float gainForLevel(float dB);

    void processSample(float inL, float inR, float& outL, float& outR);
    void processBuffer(const float* const* in, float** out, int n);
    void onControlRate();

    const ParamRamp4& getRamp() const { return m_aRamp; }

private:
    enum : uint32_t { kResume = 1, kAmp = 2 };

    void takeRequests();

    float m_fPedal = 0.0f;   // p, 0..1
    float m_fVolume = 0.0f;  // V, dB
    float m_fMinimum = 0.0f; // M, dB (0 or less)
    float m_fHalf = 0.0f;    // h, -0.5..+0.5
    // Lanes 0 and 1: the gain of the left and right channel; 2 and 3 stay 0.
    ParamRamp4 m_aRamp;
    KernelRequests m_aRequests;
    StagedValue<KernelRate> m_aRate;
};

} // namespace QZ::DSP
