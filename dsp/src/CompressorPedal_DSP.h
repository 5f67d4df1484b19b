// Stereo feedback compressor of the sustain-pedal kind. One gain state c
// (0..1) sets the output gain 1 - c of both channels; the detector looks at
// the already reduced signal scaled by sustain x threshold gain, and c follows
// the squared excess of that level over 3.926 (limited to 1) with separate
// attack and release coefficients. Sustain, threshold and volume move in
// 20 ms ramps.
//
// Threads: the gains and coefficients go over as single relaxed values; the
// audio thread forms the four ramp targets from the three gains at its next
// control tick (so they follow the newest settings in any order), and takes
// up resume and a new rate the same way.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"

namespace QZ::DSP {

class CompressorPedal : public EffectKernel<CompressorPedal> {
public:
    CompressorPedal() = default;
    ~CompressorPedal() override = default;

    bool init() override;
    // Full gain reduction and ramps from 0: the output starts at silence.
    void resume() override;
    void updateRateDependantValues() override;

    void setParamVolume(float x);    // 0.813x
    void setParamSustain(float x);   // (7.8x^2 + 0.44) x 10.2
    void setParamThreshold(float x); // 17.18162 x 10^((20 - 40x) / 20)
    void setParamAttack(float x);    // one-pole at the note 44.3756 - 72.7068x
    void setParamRelease(float x);   // one-pole at the note -28.3312 - 91.726204x
    // Asks for the ramp targets to be formed from the three gains.
    void setAmp();

    // c, the gain state (the output gain is 1 - c).
    float getGainState() const { return loadRelaxed(m_fGainState); }
    float getAttackCoefficient() const { return loadRelaxed(m_fAttack); }
    float getReleaseCoefficient() const { return loadRelaxed(m_fRelease); }
    float getSustainGain() const { return loadRelaxed(m_fSustain); }
    float getVolumeGain() const { return loadRelaxed(m_fVolume); }
    float getThresholdGain() const { return loadRelaxed(m_fThreshold); }
    const ParamRamp4& getRamp() const { return m_aRamp; }

    void processBuffer(const float* const* in, float** out, int frames);
    void onControlRate();

private:
    enum : uint32_t { kResume = 1, kAmp = 2 };

    void takeRequests();

    KernelRequests m_aRequests;
    StagedValue<KernelRate> m_aRate;
    float m_fAngularFactor = 0.0f; // 6.283 / sample rate
    float m_fSustain = 0.0f;
    float m_fVolume = 0.0f;
    float m_fThreshold = 0.0f;
    float m_fAttack = 0.0f;        // one-pole coefficients of c, 0..1
    float m_fRelease = 0.0f;
    float m_fGainState = 1.0f;     // c
    // Lanes 0, 1: detector gain of left and right (sustain x threshold);
    // lanes 2, 3: output gain of left and right (sustain x volume).
    ParamRamp4 m_aRamp;
};

} // namespace QZ::DSP
