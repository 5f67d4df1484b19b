// The psychedelic delay: repeats pitch-shifted (+-12 semitones), detuned
// (+-50 cents) or played backwards, a shorter delay on the right, cross
// feedback between the channels and Tempo Sync.
//
// Each channel reads its line through two taps that move at a speed of their
// own relative to the write position (1 - ratio forwards, 1 + ratio
// backwards) and are cross-faded by complementary parabolic windows; a tap
// jumps back to its restart delay only while its window is silent. One
// mechanism gives pitch shift, detune and reverse playback.
//
// Hand-over (see Handover): setters and the tempo notification store their
// inputs and post pending bits; the audio thread recomputes rates, sweeps,
// restart delays and ramp targets from them at its next control tick; a
// running tap is never moved by a setter. Gains and tap rates glide over
// about 20 ms. A resume is staged the same way. The line is the owner's
// memory (setStorage).
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/TempoSyncedTime_DSP.h"
#include "dsp/src/TickWatch_DSP.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace QZ::DSP {

class DidavuRiredud : public EffectKernel<DidavuRiredud> {
public:
    // Lanes of the ramp: vector A, then vector B.
    enum eLane {
        eDry = 0,
        eWet = 1,
        eCross = 2,
        eFeedback = 3,
        eRateTap0 = 4,
        eRateTap1 = 5,
        eRateRight = 6, // taps 2 and 3
        eInput = 7,
    };

    // The parabolic windows of a channel's two taps sum to 2 x this: a gain
    // must fall below zero once per tap life to restart its tap.
    static constexpr float kWindowCentre = 0.4999f;

    DidavuRiredud() = default;

    // Frames of line at a sample rate: the power of two above six seconds
    // (524288 at 44.1 and 48 kHz, 1048576 at 88.2 and 96 kHz).
    static int32_t lineFramesFor(float sampleRate);
    static std::size_t storageFloatsFor(float sampleRate) { return 2 * static_cast<std::size_t>(lineFramesFor(sampleRate)); }
    // Delay Time x in milliseconds: 1990 x + 10.
    static float delayMsFor(float x) { return 1990.0f * x + 10.0f; }
    // The gain curve of the mix: 1 + x^2 (0.26795 x^2 - 1.26795); the dry
    // gain at x, the wet gain at 1 - x (0.69975936 both at 0.5).
    static float mixCurve(float x) { return 1.0f + x * x * (0.26795f * x * x - 1.26795f); }
    // 2^(s / 12) from the exponential table (at note s - 36.3763).
    static float pitchRatio(float semitones);

    // The owner's memory for the line, storageFloatsFor(rate) floats at the
    // rate it sets next; it must outlive every copy of the kernel. The line
    // takes what it gets (no storage: silent repeats).
    void setStorage(float* storage, std::size_t floats);

    unsigned getTimeInfoAspects() const override { return eTempo; }
    // Tempos of 0 or below (or not a number) are ignored.
    void onBPMChanged(double bpm) override;

    bool init() override;
    void deInit() override;
    // Staged: the next tick empties the line and restarts the taps.
    void resume() override;
    // With the kernel not running: ramp length, rate scales, line length
    // (cleared), and everything derived at the new rate.
    void updateRateDependantValues() override;

    void setParamWet(float x);
    void setParamDelay(float x);
    void setParamStereoDelay(float x);
    void setParamFeedback(float x);
    void setParamCross(float x);
    void setParamDetune(float x);
    void setParamPitch(float x);
    void setParamReverse(bool on);
    void setParamStereoReverse(bool on);
    void setParamStereoDetune(bool on);
    void setParamTempoSync(bool on);
    void setParamInputMute(bool on);

    void onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);

    // Value texts of the component's parameters (x normalised; not for the
    // audio thread). The delay text follows the Sync switch at once.
    void getDryWetString(float x, std::string& text) const;
    void getDelayString(float x, std::string& text) const;
    void getDetuneString(float x, std::string& text) const;
    void getStDelayString(float x, std::string& text) const;
    void getPitchString(float x, std::string& text) const;

    // Read by tests and benchmarks (audio-thread state).
    float delayMs() const { return m_aTime.time(); }
    float noteMs() const { return m_aTime.noteAt120(); }
    float rightDelayMs() const { return m_aTime.time() * m_fStereoFactor; }
    float leftRatio() const { return m_fLeftRatio; }
    float rightRatio() const { return m_fRightRatio; }
    float restartDelay(int channel) const { return m_fRestartDelay[channel]; }
    float phaseStep(int channel) const { return m_fPhaseStep[channel]; }
    float current(eLane lane) const { return m_aRamp.currentLane(lane); }
    float target(eLane lane) const { return m_aRamp.target(lane); }
    int32_t tapOffset(int tap) const { return m_iOffset[tap]; }
    int32_t rampTicks() const { return m_aRamp.clock().length(); }
    int32_t lineFrames() const { return m_aLine.frames(); }

private:
    enum : uint32_t {
        eGainsBit = 1u << 0, // wet, feedback, cross, input mute
        eTimeBit = 1u << 1,  // delay time
        eShapeBit = 1u << 2, // pitch, detune, the three switches, stereo time
        eTempoSyncBit = 1u << 3,
        eTempoBit = 1u << 4,
        eAllSettings = eGainsBit | eTimeBit | eShapeBit | eTempoSyncBit | eTempoBit,
    };

    struct tSettings {
        float fWet = 0.5f;
        float fDelay = 0.5f;
        float fStereoDelay = 0.0f;
        float fFeedback = 0.5f;
        float fCross = 0.0f;
        float fDetune = 0.5f; // 0 cents
        float fPitch = 0.5f;  // 0 semitones
        uint32_t uReverse = 0;
        uint32_t uStereoReverse = 0;
        uint32_t uStereoDetune = 0;
        uint32_t uTempoSync = 0;
        uint32_t uInputMute = 0;
        float fTempoFactor = 1.0f; // host tempo / 120
    };

    void applySettings(uint32_t bits);
    void applyGains();
    void applyRates();
    void applyDelayTime();
    void applyResume();
    void restartTap(int tap);
    void attachLine();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    uint32_t m_uResume = 0;

    // Derived, owned by the audio thread.
    TempoSyncedTime m_aTime; // milliseconds
    float m_fTempoFactor = 1.0f;
    float m_fStereoFactor = 1.0f;
    float m_fLeftRatio = 1.0f;
    float m_fRightRatio = 1.0f;
    float m_fSweep[2] = {};     // |500 x rate| per channel
    float m_fDirection[2] = {}; // +1 or -1
    float m_fPhaseStep[2] = {};
    float m_fRestartDelay[2] = {}; // samples
    float m_fSamplesPerMs = 0.0f;
    float m_fWindowScale = 0.0f; // 4 / fs

    // Running state.
    float m_fPhase[2] = {};           // (-1, 1]
    float m_fSign[2] = {0.5f, 0.5f};  // +-0.5, inverted at each wrap
    int32_t m_iArmed[4] = {};
    int32_t m_iOffset[4] = {};
    float m_fFraction[4] = {};
    float m_fOutput[2] = {}; // the last frame's delay outputs
    ParamRamp8 m_aRamp;
    float* m_pStorage = nullptr; // the owner's
    std::size_t m_uStorageFloats = 0;
    StereoDelayLine m_aLine;
    TickWatch m_aTickWatch;
};

} // namespace QZ::DSP
