// Stereo pitch shifter of the "Pitch Pedal". Each channel is written into a
// circular delay line and read by two taps whose delays change by 1 - r
// samples per sample, so what a tap reads plays r times as fast as it was
// written. Two complementary parabolic windows cross-fade the taps of a
// channel; a tap whose window gain has passed through zero jumps back to the
// start of its sweep, corrected by a sync offset taken from the upward zero
// crossings of a band-passed copy of the delayed signal, so that the tap
// taking over meets the waveform at the point of its cycle where the
// sounding tap is.
//
// The ratio r = 2^(a/12) follows the pedal linearly in semitones a between a
// lower and an upper pitch (whole semitones -24..24 plus a detune of +-1).
// The wet sum of each channel feeds back into the line; dry and wet mix by a
// fixed cross-fade law. Dry gain, wet gain, delay slope and feedback gain
// ramp over about 20 ms at control rate.
//
// Owner: the Pitch Pedal component. The delay memory lives outside the kernel
// (the kernel is copied byte for byte): the owner reserves 2 x
// delayFramesFor(rate) floats, hands them over with setDelayStorage, then
// writes the sample rate and control period and calls
// updateRateDependantValues. Setters store their inputs (see Handover); the
// next control tick takes them up. Without storage or a sample rate the
// kernel outputs silence.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class Dizuva2 : public EffectBase {
public:
    // Smoothed lanes.
    enum eLane { eDry = 0, eWet = 1, eSlope = 2, eFeedback = 3 };

    // The line interleaves left and right: two floats per frame.
    static constexpr int kDelayChannels = 2;

    Dizuva2() = default;

    // Start state: half wet, sweep centre 1005 ms, feedback 0.5, no shift;
    // every smoothed value at 0.
    bool init() override;
    // Clears line, detectors and windows; puts the taps at the sweep start.
    // The smoothed values keep where they are.
    void resume() override;
    void updateRateDependantValues() override;

    // Frames of delay line wanted at a sample rate: the power of two above one
    // second (65536 at 44.1 and 48 kHz, 262144 at 192 kHz); 0 for no rate.
    static int32_t delayFramesFor(float sampleRate);
    // Storage of kDelayChannels x frames floats, owned by the
    // caller; it must outlive every copy of the kernel.
    void setDelayStorage(float* storage, int32_t frames);

    // Normalised inputs 0..1.
    void setParamPedal(float x);           // position between lower and upper pitch
    void setParamMinPitchShift(float x);   // round(48x - 24) semitones
    void setParamMaxPitchShift(float x);
    void setParamMinDetune(float x);       // 2x - 1 semitones
    void setParamMaxDetune(float x);
    void setParamDizuvaDelay(float x);     // sweep centre 10^((40x + 10)/20) ms
    void setParamDelay(float x);           // sweep centre 1990x + 10 ms
    void setParamWet(float x);             // dry / wet cross-fade
    void setParamFeedback(float x);        // feedback gain

    // Once per control period, before the period's samples.
    void onControlRate();
    // in and out may be the same arrays.
    void processBuffer(const float* const* in, float** out, int frames);

    // Offset in ms of a landing tap: a partner's offset, time since the last
    // upward crossing and period at the sweep start (b, c) and at the sweep
    // centre (d, e).
    static float doDelaySync_TriggerOf(float a, float b, float c, float d, float e);

    // The laws, shared by the setters and the texts.
    static float semitonesOf(float x);     // round(48x - 24), halves to even
    static float centreMsOf(float x);      // 10^((40x + 10)/20) ms
    static float dryGainOf(float x);
    static float wetGainOf(float x);

    // Read by tests and benchmarks.
    const ParamRamp4& ramp() const { return m_aRamp; }
    float ratio() const { return m_fRatio; }
    float windowFrequency() const { return m_fWindowFrequency; }
    float sweepStartMs() const { return m_fSweepStart; }
    float sweepCentreMs() const { return m_fCentre; }
    float sweepSign() const { return m_fSweepSign; }
    float lowerShift() const { return m_fLowerShift; }
    float upperShift() const { return m_fUpperShift; }
    int32_t lineFrames() const { return m_aLine.frames(); }
    // Tap k (A, B, C, D) delay in samples behind the newest frame, less one.
    float tapDelay(int k) const { return static_cast<float>(m_iWhole[k]) + m_fFraction[k]; }
    float windowGain(int k) const;

private:
    enum : uint32_t { ePendingSettings = 1 };

    // Written by setters (any thread), taken up at the next control tick.
    struct tSettings {
        float fPedal = 0.5f;
        float fLowerShift = 0.0f;
        float fUpperShift = 0.0f;
        float fLowerDetune = 0.0f;
        float fUpperDetune = 0.0f;
        float fCentre = 1005.0f;  // ms
        float fMix = 0.5f;
        float fFeedback = 0.5f;
    };

    template <class T>
    void setInput(T& field, T value);
    void applySettings();
    void calcPitchShift();
    void calcDelayTime();
    void placeTapsAtSweepStart();
    void step(float xL, float xR, float& yL, float& yR);
    void detectCrossings();
    void jumpTaps(const float* gains, bool phaseCrossedZero);

    tSettings m_aSettings;
    uint32_t m_uPending = 0;

    // Derived, owned by the audio thread.
    float m_fLowerShift = 0.0f;
    float m_fUpperShift = 0.0f;
    float m_fCentre = 1005.0f;       // sweep centre D, ms
    float m_fRatio = 1.0f;
    float m_fSweepSign = 1.0f;       // +1 delays grow (r <= 1), -1 they shrink
    float m_fSweepSpeed = 0.0f;      // 500 |1 - r|
    float m_fWindowFrequency = 0.01f;
    float m_fSweepStart = 1005.0f;   // ms
    float m_fPhaseScale = 0.0f;      // 4 / fs
    float m_fSamplesPerMs = 0.0f;
    float m_fMsPerSample = 0.0f;
    float m_fDetectorCoeff = 0.0f;   // 6.283 f(note 20) / fs
    ParamRamp4 m_aRamp;

    StereoDelayLine m_aLine;
    float* m_pStorage = nullptr;
    int32_t m_iStorageFrames = 0;

    // Windows: both channels run in step.
    float m_fPhase = 0.0f;            // (-1, 1]
    float m_fWindowSign = 0.5f;       // +-0.5
    float m_fPhaseIncrement = 0.0f;

    // Taps A, B (left) and C, D (right); A-B and C-D are partners.
    int32_t m_iWhole[4] = {};
    float m_fFraction[4] = {};
    int32_t m_iTapArmed[4] = {};
    float m_fSyncOffset[4] = {};      // ms
    float m_fWetSum[2] = {};          // previous sample's left and right

    // Crossing detectors: left start, left centre, right start, right centre.
    int32_t m_iDetectorDelay[4] = {};
    Vec4 m_vDetectorLow;
    Vec4 m_vDetectorBand;
    int32_t m_iDetectorArmed[4] = {};
    float m_fSinceCrossing[4] = {};   // ms
    float m_fPeriod[4] = {};          // ms
};

} // namespace QZ::DSP
