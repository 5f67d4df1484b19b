// Bucket-brigade chorus / flanger with three modes: chorus (0), pitch
// modulation (1) and flanger (2). The sum of the inputs passes an 8 kHz
// low-pass; a delay line, fed through a high-pass and, in flanger mode, with
// high-passed feedback, is read at a position that a square-wave LFO rounded
// by two one-pole low-passes moves up and down; the output is the dry path
// plus the delayed signal, with an optional stereo spread that puts the
// delayed signal in opposite phase on the right. Mode changes cross-fade
// through silence (1000 + 1000 samples); intensity and stereo ramp. The LFO
// runs free or on note values of the host tempo.
//
// Not an EffectBase: it processes one stereo frame per call. The delay line
// is the owner's memory (see setDelayStorage). Setters store their inputs
// (see Handover); each frame takes them up before it runs.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/TimeInfoListener_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class FlangerTC : public TimeInfoListener {
public:
    enum eMode : int32_t { eChorus = 0, ePitchModulation = 1, eFlanger = 2 };

    static constexpr float c_fMaxDelaySeconds = 0.05f;
    static constexpr float c_fStartRate = 44100.0f;

    // Flanger mode, 1 Hz, intensity 0, width 0.5, at 44.1 kHz (without a
    // delay line until the owner hands one over).
    FlangerTC();

    unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }
    void onBPMChanged(double bpm) override;
    void onPositionChanged(double beats, bool playing) override;

    // Frames of delay line at a sample rate: round(0.05 fs) + 10 (2215 at 44.1 kHz).
    static int32_t delayFramesFor(float sampleRate);
    // The owner's memory; it must outlive every copy of the kernel.
    void setDelayStorage(float* storage, int32_t frames);

    // Coefficients for the rate, the line aimed at its new length, reset().
    void setSampleRate(float sampleRate);
    // Filters and delay line cleared; the LFO smoothers start at the LFO level.
    void reset();
    // The owner's running state: set on resume, cleared on suspend.
    void setActive(bool active);

    void setMode(eMode mode);       // fades out, switches, fades in
    void setLFORate(float hz);      // 0.01 .. 10 Hz (the note value from the unclamped rate)
    void setSync(bool on);
    void setIntensity(float x);     // 0..1, ramped
    void setWidth(float x);         // 0..1
    void setStereo(bool on);        // ramped

    // One stereo frame in place: frame[0] left, frame[1] right.
    void processStereo(float* frame);

    // The LFO lamp 0..1; 0 while not active.
    float getLFOLamp() const;

    // Read by tests and benchmarks.
    eMode modeInEffect() const { return m_eMode; }
    float fadeGain() const { return m_fFade; }
    float intensity() const { return m_fIntensity; }
    float stereoAmount() const { return m_fStereo; }
    float effectiveRate() const { return m_fEffectiveRate; }
    float noteRate() const { return m_fNoteRate; }
    float smootherCoefficient() const { return m_fLfoCoeff; }
    float delaySamples() const { return m_fDelaySamples; }
    int32_t delayFrames() const { return m_aLine.frames(); }
    float sampleRate() const { return m_fSampleRate; }
    float dryLowPassGain() const { return 2.0f * m_fDryB / (1.0f - m_fDryA); }

private:
    enum : uint32_t {
        eModeChanged = 1,
        eRateChanged = 2,
        eIntensityChanged = 4,
        eWidthChanged = 8,
        eStereoChanged = 16,
    };
    enum : int32_t { eFadeRunning = 1, eIntensityRamp = 2, eStereoRamp = 4 };

    // Written by setters (any thread), read by the audio thread.
    struct tSettings {
        int32_t iMode = eFlanger;
        float fRate = 1.0f;
        uint32_t uSync = 0;
        float fIntensity = 0.0f;
        float fWidth = 0.5f;
        uint32_t uStereo = 0;
        uint32_t uActive = 0;
    };

    template <class T>
    void setInput(T& field, T value, uint32_t bits);
    void applySettings(uint32_t bits);
    void runRamps();
    void updateFilters();
    void updateIntensity();
    void updateWidth();
    void updateLFORate();
    void updateMode();
    void advanceLfo();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;

    // Derived, owned by the audio thread.
    eMode m_eMode = eFlanger;
    eMode m_eRequestedMode = eFlanger;
    float m_fRate = 1.0f;           // free rate, Hz
    float m_fEffectiveRate = 1.0f;  // Hz in use
    float m_fIntensity = 0.0f;
    float m_fGainA = 1.0f;          // input to delay
    float m_fGainB = 1.0f;          // dry cancel
    float m_fGainC = 0.0f;          // feedback
    float m_fNormaliser = 1.0f;     // 1 / (C B + 1)
    float m_fDryLow = 0.0f;         // 8 kHz input low-pass: output, previous input, b, a
    float m_fDryPrev = 0.0f;
    float m_fDryB = 0.0f;
    float m_fDryA = 0.0f;
    float m_fDelayHighPass = 0.0f;  // 472 Hz high-pass before the line
    float m_fDelayHighPassCoeff = 0.0f;
    float m_fFeedbackHighPass = 0.0f; // 141 Hz high-pass in the feedback
    float m_fFeedbackHighPassCoeff = 0.0f;
    float m_fSmoother1 = 0.0f;
    float m_fSmoother2 = 0.0f;
    float m_fLfoCoeff = 0.0f;
    float m_fDelayScale = 0.00139f; // seconds per unit of the LFO curve
    float m_fSampleRate = 0.0f;
    float m_fInverseRate = 0.0f;
    float m_fMaxDelaySamples = 0.0f;
    float m_fInputGain = 0.425f;
    MonoDelayLine m_aLine;
    float* m_pStorage = nullptr;
    int32_t m_iStorageFrames = 0;
    float m_fModulationWidth = 1.125f;
    float m_fPhase = 0.0f;          // 0 .. 0.5, half a cycle
    float m_fDirection = 1.0f;      // flips every half cycle
    float m_fWidthSquared = 0.25f;
    float m_fFade = 1.0f;           // mode fade gain E
    int32_t m_iRamps = 0;
    float m_fStereo = 0.0f;         // 0 .. 2
    float m_fIntensityFactor = 0.64f;
    float m_fIntensityStep = 0.0f;
    float m_fIntensityTarget = 0.0f;
    float m_fFadeStep = 0.0f;
    float m_fFadeTarget = 1.0f;
    float m_fStereoStep = 0.0f;
    float m_fStereoTarget = 0.0f;
    float m_fTempo = 0.0f;          // beats per second
    float m_fNoteRate = 0.0f;       // cycles per beat when synced
    bool m_bSync = false;
    float m_fDelaySamples = 0.0f;   // the last read delay

    float m_fLamp = 0.0f; // published for the panel
};

} // namespace QZ::DSP
