// Stereo peak limiter: a smoothed output volume followed by a limiting gain
// that drops at once when the output would exceed the limit (the sample that
// would exceed it comes out exactly at the limit), is held while the output
// stays above 0.7 x limit, and after the hold recovers by the release factor
// per sample. Drives a limiting lamp.
//
// Embedded by value in the Limiter component, Audio Out and the tape decks;
// plain data, copied byte for byte by the rack.
//
// Threads: the hold length, the release factor and the volume target go over
// as single relaxed values; the limit (with its threshold), resume and a new
// rate are posted and taken up whole by the audio thread at its next control
// tick or block.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/FloatBits_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"

#include <cmath>
#include <cstdint>

namespace QZ::DSP {

class VaneLimiter : public EffectKernel<VaneLimiter> {
public:
    VaneLimiter() = default;
    ~VaneLimiter() override = default;

    bool init() override;
    // Ends any limiting and sets the current volume to 1 (the target stays).
    void resume() override;
    // Only darkens the lamp.
    void suspend() override;
    // Default hold of 2 s and the 20 ms volume ramp for the new rate.
    void updateRateDependantValues() override;

    void setParamLimit(float x);   // 80x - 40 dB; threshold 0.7 x limit
    void setParamVolume(float x);  // 40x - 20 dB, ramped
    void setParamHold(float x);    // 0.1 x 300^x s, in control ticks (at least 1)
    void setParamRelease(float x); // rate 10^(1 - 2x) per second; factor 1 + rate / fs

    // 1 while not suspended and limiting (gain below 1), else 0.
    float displayLimitingLamp() const;

    void processSample(float inL, float inR, float& outL, float& outR);
    // True when the block passed at rest: no frame reached the threshold and
    // each output is the input times one gain (within +-getThreshold()).
    bool processBuffer(const float* const* in, float** out, int n);
    // The same for inputs that Sanitize leaves as they are (finite, within
    // +-Sanitize::kLargest: a buffer sanitized upstream), with the same
    // bits, without sanitizing them again.
    bool processSanitizedBuffer(const float* const* in, float** out, int n);
    // processSanitizedBuffer in steps, for an owner that finds the quiet
    // case from its own pass over the block: startBlock takes up the
    // requests posted since the last block or tick and gives the gain of a
    // block at rest (false while the volume ramps or the limiting gain
    // recovers); staysQuiet tells whether a block at rest whose samples lie
    // within [lowest, highest] stays within the threshold at that gain (then
    // each output is the input times it and no state changes); any other
    // block of n > 0 frames goes through runSanitizedFrames.
    // (Both inline: an owner calls them every block.)
    bool startBlock(float& restingGain)
    {
        takeRequests();
        const float volume = m_aRamp.currentLane(0);
        const float gain = m_fLimitingGain;
        const float recovered = gain * m_fRecoveryMultiplier;
        restingGain = volume * gain;
        // At rest the volume's step is lost in it and the recovery keeps the
        // limiting gain: a block that stays below the threshold changes no
        // state and each frame is the input times the same gain.
        return FloatBits::same(volume + m_aRamp.step(0).first(), volume) &&
               FloatBits::same(recovered < 1.0f ? recovered : 1.0f, gain);
    }
    bool staysQuiet(float lowest, float highest, float restingGain) const
    {
        // A product g x is monotonic in x in every rounding mode (and with
        // denormals flushed), so the block's products lie between those of
        // its extremes: no frame's level exceeds the threshold when neither
        // extreme's does. The inputs are finite (sanitized upstream).
        const float low = restingGain * lowest;
        const float high = restingGain * highest;
        return std::fabs(low) <= m_fThreshold && std::fabs(high) <= m_fThreshold;
    }
    void runSanitizedFrames(const float* const* in, float** out, int n);
    // Advances the volume ramp and the hold.
    void onControlRate();

    // Read-outs for tests and owners.
    float getLimit() const { return loadRelaxed(m_fLimit); }
    float getThreshold() const { return m_fThreshold; }
    float getLimitingGain() const { return loadRelaxed(m_fLimitingGain); }
    float getCurrentVolume() const { return m_aRamp.currentLane(0); }
    int32_t getHoldLength() const { return loadRelaxed(m_iHoldLength); }
    float getReleaseFactor() const { return loadRelaxed(m_fReleaseFactor); }
    const ParamRamp4& getRamp() const { return m_aRamp; }

private:
    enum : uint32_t { kResume = 1, kLimit = 2 };

    // Takes up what was posted since the last block or tick; nearly always
    // nothing, found inline.
    void takeRequests()
    {
        if (m_aRequests.isPending(~0u) || m_aRate.isPosted())
            applyRequests();
    }
    void applyRequests();
    template <bool Sanitizes>
    bool runBuffer(const float* const* in, float** out, int n);
    // The frame loop of a block that is not at rest or not quiet.
    template <bool Sanitizes>
    void runFrames(const float* const* in, float** out, int n);
    // The block at gain g when no frame of it reaches the threshold; false
    // (nothing written) when one does.
    template <bool Sanitizes>
    static bool passQuietBlock(const float* const* in, float** out, int n, float g, float threshold);
    // passQuietBlock<false> in the AVX encoding, eight frames per vector
    // (the same products, so the same bits), where the processor has it.
    [[gnu::target("avx")]] static bool passQuietSanitizedBlockAvx(const float* const* in, float** out, int n, float g,
                                                                  float threshold);
    template <bool Sanitizes>
    static bool passQuiet(const float* const* in, float** out, int n, float g, float threshold);

    KernelRequests m_aRequests;
    StagedValue<KernelRate> m_aRate;
    int32_t m_iHoldCounter = 0;        // ticks left before recovery may start
    int32_t m_iHoldLength = -1;        // ticks the gain is held after the last loud sample
    float m_fReleaseFactor = 1.0f;     // per-sample recovery multiplier after the hold
    float m_fRequestedLimit = 1.0f;
    float m_fLimit = 1.0f;             // linear peak level the output may not exceed
    float m_fThreshold = 1.0f;         // 0.7 x limit: louder peaks keep the gain held
    float m_fRecoveryMultiplier = 1.0f; // 1 while held, the release factor after
    float m_fLimitingGain = 1.0f;      // in (0, 1]
    // Lane 0: the output volume (current, increment, target); lanes 1-3 unused.
    ParamRamp4 m_aRamp;
};

} // namespace QZ::DSP
