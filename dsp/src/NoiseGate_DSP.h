// Stereo noise gate with hold, a linear attack, an exponential release and a
// learn mode. It compares the frame's power (L^2 + R^2) with a power
// threshold and acts only on crossings: a rise above it opens the gate, a
// fall below it arms the hold, and the release starts when the hold runs out.
//
// Embedded by value in the Noise Gate component, the amp analyser and the
// loop machine; plain data, copied byte for byte by the rack.
//
// Threads: the setters, learn, resume and suspend run on other threads while
// the audio thread processes. Converted settings (hold ticks, attack samples,
// release factor) go over as single relaxed values; work on the running state
// (a new threshold, the start of learning, resume, suspend, a new release
// factor while releasing) is posted and done by the audio thread at its next
// control tick or block (KernelRequests).
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class NoiseGate : public EffectKernel<NoiseGate> {
public:
    enum eState : int32_t { eReleasing = 0, eAttacking = 1, eOpen = 2 };

    NoiseGate() = default;
    ~NoiseGate() override = default;

    bool init() override;
    void resume() override;
    void suspend() override;
    // Learn length from the sample rate and control period.
    void updateRateDependantValues() override;

    // Power threshold 10^(6x - 6): the gate opens at a per-channel level of
    // 60x - 63 dB for a signal on both channels. Ends learn mode.
    void setParamThreshold(float x);
    // Hold 0.1 x 300^y seconds, in control ticks (at least one).
    void setParamHold(float y);
    // Attack 10^(4a - 4) seconds, in samples (at least one).
    void setParamAttack(float a);
    // Release rate 10^(3 - 4z) per second, as a per-sample factor.
    void setParamRelease(float z);
    // Starts half a second of learning from the lowest threshold.
    void setParamLearn();
    // The normalised threshold of the power in force (1 + log10(P) / 6);
    // clears the threshold-changed flag.
    float getParamThreshold();

    // Learning has ended and its threshold has not been read yet.
    bool isThresholdChanged() const { return loadRelaxed(m_bThresholdChanged); }
    // Learn mode runs, or its start is posted.
    bool isLearning() const;
    // 0 while suspended or open, else 1 - gain (how far the gate is closed).
    float displayGateLamp() const;

    void processSample(float inL, float inR, float& outL, float& outR);
    void processBuffer(const float* const* in, float** out, int frames);
    // processBuffer's state over the block without its gated signal (a
    // detector's use); the input goes to copy as it is (in == copy allowed),
    // in the pass that reads it.
    void followBuffer(const float* const* in, float** copy, int frames);
    void onControlRate();

    // Read-outs for tests and owners.
    float getThresholdPower() const { return loadRelaxed(m_fThreshold); }
    float getGain() const { return loadRelaxed(m_fGain); }
    int32_t getState() const { return loadRelaxed(m_iState); }
    int32_t getHoldTicks() const { return loadRelaxed(m_iHoldTicks); }
    int32_t getAttackSamples() const { return loadRelaxed(m_iAttackSamples); }
    float getReleaseFactor() const { return loadRelaxed(m_fReleaseFactor); }
    int32_t getLearnTicks() const { return loadRelaxed(m_iLearnTicks); }

private:
    enum : uint32_t {
        kResume = 1,
        kSuspend = 2,
        kThreshold = 4,
        kLearn = 8,
        kRelease = 16,
    };

    // The running state of one frame step, kept in locals over a block.
    struct tFrameState {
        float threshold;
        float gainFactor;
        float gainStep;
        int32_t state;
        float previousDifference;
        int32_t attackCountdown;
        float gain;
        int32_t holdCountdown;
        bool learning;
    };

    void takeRequests();
    // The requests taken (not 0) applied to the frame state.
    void applyRequests(uint32_t requests);
    tFrameState loadFrameState() const;
    void storeFrameState(const tFrameState& s);
    void step(tFrameState& s, float inL, float inR, float& outL, float& outR) const;
    // The block, with the gated signal written to out (Gated) or the input
    // as it is.
    template <bool Gated>
    void runBuffer(const float* const* in, float** out, int frames);
    // The block with the gain at rest (open, or released onto its floor)
    // and no attack to start: each frame is the input times that gain, and
    // only the hold and the last difference follow the threshold crossings.
    // False (s unchanged, out not whole) when the block needs step().
    template <bool Gated>
    bool passSteadyBlock(tFrameState& s, const float* const* in, float** out, int frames) const;

    KernelRequests m_aRequests;
    int32_t m_iHoldCountdown = 0;     // ticks until the release starts; negative: none pending
    int32_t m_iHoldTicks = -1;        // hold length in ticks; -1 until set
    int32_t m_iAttackSamples = 1;     // attack length in samples
    float m_fReleaseFactor = 0.0f;    // per-sample gain factor while releasing
    bool m_bLearning = false;         // learn mode runs
    bool m_bThresholdChanged = false; // learning ended, threshold not read since
    int32_t m_iLearnCountdown = -1;   // ticks left in learn mode; negative while idle
    int32_t m_iLearnTicks = 0;        // learn length in ticks (half a second)
    float m_fThreshold = 0.0f;        // P, a power
    float m_fRequestedThreshold = 0.0f;
    float m_fGainFactor = 1.0f;       // multiplies the gain every sample
    float m_fGainStep = 0.0f;         // is added to the gain every sample
    int32_t m_iState = eOpen;
    float m_fPreviousDifference = -1.0f; // power minus threshold at the previous frame
    int32_t m_iAttackCountdown = -1;  // samples left in the attack; negative: none
    float m_fGain = 1.0f;             // the gain applied to the frame
};

} // namespace QZ::DSP
