// The four-tap stereo delay.
//
// One stereo line of 262144 frames is read by four taps: taps 0 and 1 read
// the left channel, taps 2 and 3 the right one, and a fixed cross matrix
// sends the left taps mainly to the right output and the right taps mainly to
// the left one, so repeats alternate between the sides. The tap lengths
// spread around the delay time by the Diffusion amount and are swept by
// triangle oscillators (four slightly different rates, or in Delay Sync one
// power-of-two rate that follows the host tempo and song position). Input and
// fed-back tap mix enter the line through a one-pole low-pass (Treble) and a
// one-pole high-pass (Bass), so every repeat is filtered again; the dry signal
// bypasses line and filters. With Tempo Sync the delay time is the nearest
// plain, dotted or triplet note value at the host tempo.
//
// Smoothing: the gains (feedback, wet, dry, input) ramp over about 20 ms; the
// tap lengths glide towards their targets with a 40 ms time constant (a new
// delay time bends the repeats' pitch while the taps move); the filters
// switch at the tick.
//
// Hand-over (see Handover): setters and the time-info notifications store
// their inputs and post pending bits; the audio thread recomputes everything
// derived from them at its next control tick. A resume is staged the same
// way. The line is the owner's memory (setStorage): the kernel lives inside
// byte-copied audio data and only points at it.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/TempoSyncedTime_DSP.h"
#include "dsp/src/TickWatch_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstddef>
#include <cstdint>

namespace QZ::DSP {

class SanitizedPairs;

class QuadDelay : public EffectKernel<QuadDelay> {
public:
    static constexpr int32_t kLineFrames = 0x40000; // a power of two above 1.6 s at 96 kHz (309620 with full diffusion is held)
    static constexpr int32_t kLongestTap = kLineFrames - 1;
    static constexpr std::size_t kStorageFloats = 2 * static_cast<std::size_t>(kLineFrames); // 2 MB
    static std::size_t storageFloatsFor(float) { return kStorageFloats; }

    // Gain lanes of the ramp.
    enum eGainLane { eFeedbackGain = 0, eWetGain = 1, eDryGain = 2, eInputGain = 3 };

    QuadDelay() = default;

    // Delay Time x as seconds: (1.1991712 x + 0.070710674)^2, 5 ms at 0,
    // 449.3 ms at 0.5, 1612.6 ms at 1.
    static float delayTimeFor(float x);
    // The equal-power law of the mix: t (1.828 - 0.828 t); 0.707 at 0.5.
    static float equalPower(float t) { return t * (1.828f - 0.828f * t); }

    // The owner's memory for the line, at least kStorageFloats floats; it
    // must outlive every copy of the kernel. Less (or none) leaves the kernel
    // without a line: its repeats are silent.
    void setStorage(float* storage, std::size_t floats);

    unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }
    // Tempos of 0 or below (or not a number) are ignored.
    void onBPMChanged(double bpm) override;
    void onPositionChanged(double beats, bool playing) override;

    bool init() override;
    // Staged: the next tick empties the line and the filters, lands the gains
    // and lets the taps glide up from length 0.
    void resume() override;
    // With the kernel not running: ramp length, corner factor, glide rate;
    // the line is cleared when the sample rate changed.
    void updateRateDependantValues() override;

    // Setters take the component's normalised value (switches on above 0.5).
    void setParamTime(float x);
    void setParamWet(float x);
    void setParamFeedback(float x);
    void setParamDiffusion(float x);
    void setParamTempoSync(float x);
    void setParamInvert(float x);
    void setParamDelaySync(float x);
    void setParamBass(float x); // high-pass at pitch 120 (1 - x)
    void setParamLpf(float x);  // low-pass at pitch 80 x + 40 (the Treble)
    void setParamHpf(float x);  // high-pass at pitch 120 x
    void setParamModRate(float x);
    void setParamModDepth(float x);
    void setParamInputMute(bool on);

    void onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);

    // Read by tests and benchmarks (audio-thread state).
    float delayTime() const { return m_aTime.time(); }
    float noteLength() const { return m_aTime.noteAt120(); }
    Vec4 baseDelays() const { return m_vBaseDelay; }
    Vec4 tapLengths() const { return m_vTapPos; }
    Vec4 phases() const { return m_vPhase; }
    Vec4 phaseSteps() const { return m_vPhaseStep; }
    Vec4 gains() const { return m_aGains.current(0); }
    float gainTarget(eGainLane lane) const { return m_aGains.target(lane); }
    float highPassCoefficient() const { return m_vFilterCoef.lane(0); }
    float lowPassCoefficient() const { return m_vFilterCoef.lane(2); }
    float depthSamples() const { return m_fDepthSamples; }
    int32_t rampTicks() const { return m_aGains.clock().length(); }
    bool hasLine() const { return m_aLine.isAttached(); }

private:
    enum : uint32_t {
        eTimeBit = 1u << 0,
        eGainsBit = 1u << 1,   // wet, feedback, invert, input mute
        eFiltersBit = 1u << 2, // bass, treble
        eLayoutBit = 1u << 3,  // diffusion, delay sync, modulation rate and depth
        eTempoSyncBit = 1u << 4,
        eTempoBit = 1u << 5,
        ePositionBit = 1u << 6,
        eAllSettings = eTimeBit | eGainsBit | eFiltersBit | eLayoutBit | eTempoSyncBit | eTempoBit,
    };

    // What the setters and notifications write (each one 32-bit word, the
    // position one 64-bit word).
    struct tSettings {
        float fTime = 0.5f;
        float fWet = 0.5f;
        float fFeedback = 0.0f;
        float fDiffusion = 0.0f;
        uint32_t uTempoSync = 0;
        uint32_t uInvert = 0;
        uint32_t uDelaySync = 0;
        uint32_t uInputMute = 0;
        float fHighPassPitch = 60.0f; // Bass 0.5
        float fLowPassPitch = 80.0f;  // Treble 0.5
        float fModRate = 0.5f;
        float fModDepth = 0.0f;
        float fTempoFactor = 1.0f; // host tempo / 120; 120 BPM until a tempo arrives
        double dBeats = 0.0;
    };

    // The block's frames (baseline x86-64 and AVX encodings of one loop).
    void runBuffer(const float* const* in, float** out, int frames);
    [[gnu::target("avx")]] void runBufferAvx(const float* const* in, float** out, int frames);
    void runFrames(const float* const* in, float** out, int frames);
    void runStretch(const SanitizedPairs& in, float* __restrict outL, float* __restrict outR, int n);
    // What a frame changes (a local of the stretch while it runs).
    struct tRunning {
        StereoDelayLine line;
        Vec4 gains; // the ramp's current values
        Vec4 filterState;
        Vec4 feedback;
        Vec4 tapPos;
    };
    template <bool Full>
    void processFrame(tRunning& run, Vec4 in, float& outL, float& outR) const;
    void post(uint32_t bits);
    void applySettings(uint32_t bits);
    void applyGains();
    void applyFilters();
    void applyLayoutInputs();
    void setDelayTimes();
    void lockToPosition();
    void applyResume();
    void settle();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    uint32_t m_uResume = 0;

    // Derived, owned by the audio thread.
    TempoSyncedTime m_aTime;     // seconds
    float m_fTempoFactor = 1.0f; // in effect
    float m_fDiffusion = 0.0f;
    float m_fModRatePitch = 0.0f;
    float m_fDepthSamples = 0.0f;
    float m_fSyncPhasePerBeat = 0.0f; // Delay Sync: oscillator cycles per beat
    float m_fSyncPhaseStep = 0.0f;    // Delay Sync: phase per tick at 120 BPM
    bool m_bDelaySync = false;

    float m_fLastSampleRate = 0.0f; // the rate the line's content belongs to
    float m_fControlRate = 0.0f;
    float m_fGlideRate = 0.0f; // 25 / fs: a 40 ms time constant
    float m_fOmegaPerHz = 0.0f;

    Vec4 m_vFilterState; // high-pass L, R; low-pass L, R
    Vec4 m_vFilterCoef;  // high-pass twice, low-pass twice
    Vec4 m_vFeedback;    // the previous frame's tap mix L, R
    Vec4 m_vPhase;       // per tap, in [-1, 3)
    Vec4 m_vPhaseStep;   // per tick
    Vec4 m_vBaseDelay;   // tap lengths without modulation, samples
    Vec4 m_vTapPos;      // current tap lengths, samples
    Vec4 m_vTapStep;     // per frame
    ParamRamp4 m_aGains; // feedback, wet, dry, input
    StereoDelayLine m_aLine;
    TickWatch m_aTickWatch;
};

} // namespace QZ::DSP
