// Stereo flanger ("Electric Lady"): each channel is written into a short
// delay line and read back through a delay of at most about 9.5 ms that a
// triangle LFO sweeps; the read delay glides to its target through a 2.3 Hz
// one-pole, a feedback path with an 8 dB treble shelf returns the mixed
// signal into the line, and the output is a dry/wet mix (wet polarity
// switchable) with an output gain that falls with strong colour. Static mode
// holds the delay at a time set by Depth. Rotate shifts the right LFO against
// the left. The LFO runs free (0.03 .. 11.4 Hz) or on note values of the host
// tempo, re-locked to the song position while the host plays.
//
// The delay line (4096 stereo frames) is the owner's memory (see
// setDelayStorage): the kernel is copied byte for byte with its audio data.
// Setters store their inputs (see Handover); the control tick takes them up
// and ramps feedback, dry, wet and output gain over about 20 ms.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/SyncHelper_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class ViveziRerereda : public EffectKernel<ViveziRerereda> {
public:
    static constexpr int32_t c_iDelayFrames = 4096;

    ViveziRerereda();

    unsigned getTimeInfoAspects() const override { return m_aSync.getTimeInfoAspects(); }
    void onBPMChanged(double bpm) override { m_aSync.onBPMChanged(bpm); }
    void onPositionChanged(double position, bool playing) override { m_aSync.onPositionChanged(position, playing); }

    // Processing state zeroed, the delay line cleared; silent until the
    // setters run.
    bool init() override;
    // Line and feedback filter cleared; the gains ramp up from 0.
    void resume() override;
    // Ramp length, glide corners, delay times; the line is cleared.
    void updateRateDependantValues() override;

    // The owner's memory for c_iDelayFrames stereo frames (2 floats each); it
    // must outlive every copy of the kernel.
    void setDelayStorage(float* storage, int32_t frames);

    // Normalised inputs 0..1.
    void setParamRate(float x);     // free rate 1 / (35 (1 - x)^4 + 0.0875) Hz
    void setParamDepth(float x);    // sweep depth, or the static delay
    void setParamColor(float x);    // feedback 0.3x; output gain down to -15 dB
    void setParamStatic(bool on);
    void setParamSync(bool on);
    void setParamInvert(bool on);   // wet polarity
    void setParamRotate(float x);   // right LFO offset (x - 0.5) x 360 degrees
    void setParamDryWet(float x);

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // The LFO lamp 0..1 as the last block left it; 0 while suspended or static.
    float displayLfoLamp() const;
    void getRateString(float x, std::string& text) const;  // "%3.2f Hz" or a note value
    static void getRotateString(float x, std::string& text);
    static void getDryWetString(float x, std::string& text);

    // Read by tests and benchmarks.
    float centreDelay() const { return m_fCentre; }
    float sweepAmplitude() const { return m_fSweepAmplitude; }
    float readDelay(int channel) const { return m_fDelay[channel]; }
    const ParamRamp4& ramp() const { return m_aRamp; }
    const SyncHelper& syncState() const { return m_aSync; }

    // Ramp lanes.
    enum eLane { eFeedback = 0, eDry = 1, eWet = 2, eOutput = 3 };

private:
    enum : uint32_t { ePendingSettings = 1 };

    // Written by setters (any thread), read by the audio thread.
    struct tSettings {
        float fRate = 0.5f;
        float fDepth = 0.5f;
        float fColour = 0.5f;
        uint32_t uStatic = 0;
        uint32_t uSync = 0;
        uint32_t uInvert = 0;
        float fRotate = 0.5f;
        float fDryWet = 0.5f;
    };

    template <class T>
    void setInput(T& field, T value);
    void applySettings();
    void setDelayTime();
    void clearLine();
    void step(float inL, float inR, float& outL, float& outR);

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    bool m_bSettingsApplied = false;

    // Derived, owned by the audio thread.
    float m_fDepth = 0.0f;
    bool m_bStatic = false;
    float m_fRotate = 0.0f;        // right LFO offset in phase units, 0 <= offset < 2
    float m_fSweepAmplitude = 0.0f; // samples
    SyncHelper m_aSync;
    StereoDelayLine m_aLine;
    float* m_pStorage = nullptr;
    int32_t m_iStorageFrames = 0;
    ParamRamp4 m_aRamp;
    float m_fFeedbackSample[2] = {0.0f, 0.0f};
    float m_fCentre = 0.0f;        // samples, both channels
    float m_fDelay[2] = {0.0f, 0.0f};      // glided read delays
    float m_fFeedbackLow[2] = {0.0f, 0.0f}; // feedback shelf low-pass states
    float m_fGlideCoeff = 0.0f;    // 2.3 Hz
    float m_fShelfCoeff = 0.0f;    // 146.83238 Hz

    float m_fLamp = 0.0f; // published for the panel
};

} // namespace QZ::DSP
