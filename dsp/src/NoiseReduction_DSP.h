// Stereo noise reduction: a downward expander whose level detector listens
// above about 312 Hz, a gain smoother with a slew-limited opening and a
// release that speeds up the further the gain lags behind the detector, an
// optional hiss low-pass whose cutoff follows the signal's own high band, and
// a learn mode that sets the threshold 12 dB above the loudest peak heard in
// half a second.
//
// Settings (normalised 0..1): threshold t (the gate is fully open from
// 90t - 80 dB), release r (the detector falls 75 dB in 800 x 10^((24r - 12)/20)
// ms) and hiss filter h (off at 0, else its threshold lies 40h dB above the
// gate's).
//
// Embedded by value in the Noise Reduction component and in Audio In; plain
// data, copied byte for byte by the rack.
//
// Threads: t, h and r go over as single relaxed values; everything derived
// from them that the frame step reads, the start of learning and a new rate
// (which clears the signal state) are posted and done by the audio thread at
// its next control tick or block (KernelRequests).
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/StagedValue_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class NoiseReduction : public EffectKernel<NoiseReduction> {
public:
    // The signal state and its coefficients. Every filter and envelope state
    // is stored with 1e-18 added, so that decaying values never become
    // denormal. The smoothed gain needs none (it never falls below the
    // envelope or 0.002, whichever is less), nor its lag (a difference of
    // the two): they go round the frame's recursion as they are.
    struct NoiseReduction_Core {
        float fs;                  // sample rate, Hz
        float inL, inR;            // the frame's input
        float filterOnInput;       // the hiss filter setting h
        float outL, outR;          // the frame's output
        float gain;                // G, applied to the last frame (0..1)
        float filterOn;            // the setting in force
        float filterOnPrevious;    // before the last FilterOn event
        float hissLowPassL, hissLowPassR;
        float hissStage[3];        // three high-pass stages at 2 kHz on twice the mid signal (L + R)
        float hissLevelOffset;     // 2 - H - 0.30103 less the log2's constant terms (H the hiss
                                   // threshold in units of 20 dB; see hissBandLevel)
        float hissEnvelope;        // e_h, 0..2
        float hissEnvelopeDecay;   // per sample, time constant 0.45 s
        float cutoffBase;          // 1000 x 6.28319 / fs
        float cutoffSlope;         // 9500 x 6.28319 / fs
        float hissCoefficient;     // 2 pi x 2000 Hz / fs
        float detectorCoefficient; // 2 pi x 312 Hz / fs
        float detectorL, detectorR;
        float thresholdFactor;     // A = 1 / T
        float envelope;            // detector envelope, 0..1
        float releaseFactor;       // k, per sample
        float smoothedGain;        // g, 0..1
        float lag;                 // g - envelope after the last frame

        // Takes the FilterOn setting over; switching the filter on clears
        // its states, so the cutoff starts at 1 kHz.
        void processEventInFilterOn();
        // Coefficients from fs.
        void endInit();
        // The adaptive release's exponent, (0.1 + 9.9 lag) log2a(k) + 1/2,
        // as base + slope x lag: k stays over a block, so base and slope are
        // formed once per block and the frame's recursion has one product
        // and one sum on it.
        struct ReleaseExponent {
            float base;
            float slope;
        };
        // One frame from inL, inR to outL, outR and the gain, with Floor's
        // floor in the power of two (the floors give the same bits).
        template <class Floor>
        void processFrame(ReleaseExponent release);
        ReleaseExponent releaseExponent() const;
    };

    NoiseReduction() = default;
    ~NoiseReduction() override = default;

    bool init() override;
    // Clears the signal state and sets it up for the rate and period.
    void updateRateDependantValues() override;

    // Ignored while learning.
    void setParamThreshold(float x);
    void setParamRelease(float x);
    void setParamHissFilter(float x);
    // Starts learning; the thresholds in force stay until the first peak.
    void setParamLearn();
    // t; clears the threshold-changed flag.
    float getParamThreshold();
    // 1 - G: 0 while the gate is fully open, 1 while it is closed.
    float getGain() const { return 1.0f - loadRelaxed(m_fShownGain); }

    bool isThresholdChanged() const { return loadRelaxed(m_bThresholdChanged); }
    // Learn mode runs, or its start is posted.
    bool isLearning() const;

    void processSample(float inL, float inR, float& outL, float& outR);
    void processBuffer(const float* const* in, float** out, int frames);
    // processBuffer for inputs that sanitizing leaves as they are (finite,
    // within +-Sanitize::kLargest): the same bits without the sanitizing
    // pass.
    void processSanitizedBuffer(const float* const* in, float** out, int frames);
    // Takes posted work; counts learn mode down.
    void onControlRate();

    // Read-outs for tests and owners.
    int32_t getLearnTicks() const { return loadRelaxed(m_iLearnTicks); }
    const NoiseReduction_Core& getCore() const { return m_aCore; }

private:
    enum : uint32_t {
        kThresholds = 1,
        kRelease = 2,
        kLearn = 4,
    };

    void takeRequests();
    // Threshold factor, hiss threshold and FilterOn from t and h.
    void applyThresholds(NoiseReduction_Core& core, float t);
    void learnFrom(NoiseReduction_Core& core, float inL, float inR);
    template <class Floor>
    void frame(NoiseReduction_Core& core, bool learning, NoiseReduction_Core::ReleaseExponent release, float inL,
               float inR, float& outL, float& outR);
    // The block's frames on the baseline path, on the SSE4.1 one and in the
    // AVX encoding of the same operations (three operands, so fewer register
    // copies; no fused multiply-add, so the same bits), each only where the
    // processor has it.
    // Vector: outside learning with the hiss filter on, a stretch's frames
    // go through runStretchAvx.
    // sanitized: the inputs need no sanitizing (processSanitizedBuffer).
    void runBuffer(const float* const* in, float** out, int frames, bool sanitized);
    template <class Floor, bool Vector>
    void runFrames(NoiseReduction_Core& core, const float* const* in, float** out, int frames, bool sanitized);
    [[gnu::target("sse4.1")]] void runFramesSse41(NoiseReduction_Core& core, const float* const* in, float** out,
                                                  int frames, bool sanitized);
    [[gnu::target("avx")]] void runFramesAvx(NoiseReduction_Core& core, const float* const* in, float** out,
                                             int frames, bool sanitized);
    // A stretch of n >= 1 frames with the hiss filter on, outside learning
    // (which alone changes the thresholds within a block), in the AVX
    // encoding. WholeOctave: the release exponent's floor is 0 over the
    // stretch (exponentFloorIsZero), so its power of two is 1.
    template <bool WholeOctave>
    [[gnu::target("avx")]] static void runStretchAvx(NoiseReduction_Core& core,
                                                     NoiseReduction_Core::ReleaseExponent release, const float* inL,
                                                     const float* inR, float* outL, float* outR, int n);
    // The release exponent's floor is 0 in every frame of a stretch that
    // starts from this state.
    static bool exponentFloorIsZero(const NoiseReduction_Core& core, NoiseReduction_Core::ReleaseExponent release);
    // k for the release setting x at sample rate fs.
    static float releaseFactorFor(float x, float fs);

    KernelRequests m_aRequests;
    float m_fThreshold = 0.0f;        // t
    float m_fRelease = 0.0f;          // r
    float m_fHissFilter = 0.0f;       // h
    float m_fRequestedRelease = 0.0f; // k for the newest release setting
    StagedValue<KernelRate> m_aRate;
    NoiseReduction_Core m_aCore{};
    float m_fShownGain = 0.0f;        // G of the last frame, for other threads
    bool m_bLearning = false;
    bool m_bThresholdChanged = false; // learning ended, t not read since
    int32_t m_iLearnCountdown = -1;   // ticks left in learn mode; negative while idle
    int32_t m_iLearnTicks = 0;        // learn length in ticks (half a second)
    float m_fLearnLevel = 0.0f;       // the peak that raises the threshold; 1/A
};

} // namespace QZ::DSP
