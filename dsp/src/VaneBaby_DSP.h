// The Cry Wah's kernel: a model of an inductor wah on one control, the pedal.
// The pedal position sets seven fitted values at once: the frequency, Q and
// gain of a moving resonance, the gain of the signal passed beside it, a
// high-frequency shelf and a fixed notch with its depth and width. They feed
// three stages (shelf -> notch -> resonance), discretised with one bilinear
// transform prewarped at 3427.70 Hz and run as four lanes at once: lane 0 the
// shelf, lane 1 idle, lane 2 the notch, lane 3 the resonance. Each stage
// takes the previous stage's output of the sample before, so the output
// lags the input by two samples.
//
// The pedal setter (any thread) stores the position and posts a pending bit;
// the audio thread computes the targets at its next control tick and ramps
// them over about 20 ms, rebuilding the coefficients every sample while the
// ramp runs.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RateHandover_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class VaneBaby : public EffectBase {
public:
    // Prewarp frequency: 21536.875 rad/s (3427.70 Hz), also the shelf corner
    // and the notch centre.
    static constexpr float kPrewarp = 21536.875f;

    // The seven values of a pedal position (0 heel, 1 toe).
    struct tPedal {
        float fResonanceW = 0.0f; // w0, rad/s
        float fResonanceQ = 0.0f;
        float fShelfGain = 0.0f;  // g0: high-frequency gain minus 1
        float fNotchDB = 0.0f;    // L
        float fNotchGain = 0.0f;  // gN: gain(L) - 1
        float fNotchQ = 0.0f;     // qN
        float fResonanceGain = 0.0f; // gR
        float fDirectGain = 0.0f;    // d
    };
    static tPedal pedalFunctions(float p);

    // K = wp / tan(wp / 2fs), with the angle held below pi/2 so that K stays
    // positive and finite at every sample rate.
    static double bilinearConstant(float sampleRate);

    bool init() override;
    void resume() override;
    void updateRateDependantValues() override;

    void setParamPedal(float p);

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // For inspection: gains (lanes 0..3) g0, d, gN, gR; shape (4..6) w0, Q, qN.
    const ParamRamp8& ramp() const { return m_aRamp; }
    float bilinear() const { return m_fK; }
    bool rebuildsPerSample() const { return m_bRebuild; }

private:
    enum : uint32_t { ePendingPedal = 1, ePendingRate = 2, ePendingResume = 4 };
    enum eLane { eShelfGain, eDirect, eNotchGain, eResGain, eW0, eQ, eNotchQ };

    void setTargets(float p);
    void applyRate();
    void rebuild();
    void step(float inL, float inR, float& outL, float& outR);

    // Audio thread (or while the kernel cannot run).
    ParamRamp8 m_aRamp;
    bool m_bRebuild = false; // coefficients follow the ramp every sample
    float m_fK = 0.0f;
    Vec4 m_vOut1, m_vOut2;           // each lane's output one and two samples back
    Vec4 m_vIn1, m_vIn2;             // each lane's input one and two samples back
    Vec4 m_vNext;                    // inputs of lanes 2 and 3 for the next sample
    Vec4 m_vB, m_vInvA0, m_vNegA1, m_vNegA2; // lane coefficients

    // Setter side.
    float m_fPedal = 0.0f;
    RateHandover m_aRate;
    uint32_t m_uPending = 0;
};

} // namespace QZ::DSP
