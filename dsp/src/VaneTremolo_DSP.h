// Stereo tremolo: a square-wave LFO of adjustable duty cycle, turned into a
// gain envelope by a one-pole smoother with separate rise and fall speeds.
// The gain swings between 1 and 1 - intensity; in stereo mode the left
// channel gets the mirrored envelope. The LFO runs free (0.26 .. 16.35 Hz)
// or on note values of the host tempo, re-locked to the song position while
// the host plays.
//
// Setters store their inputs (see Handover); each block start takes them up
// and recomputes the rate, the coefficients and the shape together.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/SyncHelper_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class VaneTremolo : public EffectBase {
public:
    VaneTremolo();

    unsigned getTimeInfoAspects() const override { return m_aSync.getTimeInfoAspects(); }
    void onBPMChanged(double bpm) override { m_aSync.onBPMChanged(bpm); }
    void onPositionChanged(double position, bool playing) override { m_aSync.onPositionChanged(position, playing); }

    // Every input back to its default (the standard list's), state cleared.
    bool init() override;
    // The envelope restarts from silence.
    void resume() override;
    void updateRateDependantValues() override;
    ProcessBufferFunction getStaticProcessBufferFunction() const override { return &processBufferFunction; }
    ControlRateFunction getStaticControlRateFunction() const override { return &controlRateFunction; }

    // Normalised inputs 0..1 unless noted.
    void setParamRate(float x);        // free rate Hz(72x - 60): 0.2555 .. 16.35 Hz
    void setParamTempoSync(bool on);   // LFO on note values of the host tempo
    void setParamIntens(float x);      // the envelope falls to 1 - x
    void setParamWidth(float x);       // duty threshold 1.6x - 0.8: high part 90 % .. 10 %
    void setParamUp(float x);          // rise corner: LFO rate x 2^((60 - 95x)/12), at most 150 Hz
    void setParamDown(float x);        // fall corner, likewise
    void setParamStereo(bool on);      // left channel gets the mirrored envelope

    void processSample(float inL, float inR, float& outL, float& outR);
    void processBuffer(const float* const* in, float** out, int frames);
    static void processBufferFunction(EffectBase* effect, float** in, float** out, int, int, int frames);
    // Nothing happens at control rate.
    static void controlRateFunction(EffectBase*) {}

    // The rate lamp 0..1 as the last block left it; 0 while suspended.
    float displayLfoLamp() const;
    // "%3.2f Hz" free, a note value ("1/4", "1/8.", "1/4T") synced.
    void getRateString(float x, std::string& text) const;

    // Read by tests and benchmarks.
    const SyncHelper& syncState() const { return m_aSync; }
    float getGain() const { return m_fGain; }

private:
    enum : uint32_t { ePendingSettings = 1 };

    // Written by setters (any thread), read by the audio thread.
    struct tSettings {
        float fRate = 0.5f;
        float fIntensity = 0.5f;
        float fWidth = 0.5f;
        float fUp = 0.5f;
        float fDown = 0.5f;
        uint32_t uSync = 0;
        uint32_t uStereo = 0;
    };

    // Takes up the pending inputs (audio thread, or while the kernel cannot run).
    void takeSettings();
    void applySettings();
    void updateIncrement();
    void updateCoefficients();
    void step(float inL, float inR, float& outL, float& outR);
    void publishLamp();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;

    // Derived, owned by the audio thread.
    float m_fRate = 0.0f;      // free LFO rate in Hz
    float m_fUnit = 0.0f;      // 6.283 / sample rate
    float m_fLimit = 0.0f;     // 150 x unit: the 150 Hz cap of the smoother corners
    SyncHelper m_aSync;
    float m_fWidth = 0.0f;
    float m_fLowGain = 0.0f;
    float m_fStereo = 0.0f;
    float m_fRiseFactor = 0.0f;
    float m_fFallFactor = 0.0f;
    float m_fRiseCoeff = 0.0f;
    float m_fFallCoeff = 0.0f;
    float m_fGain = 0.0f;      // the right channel's envelope

    float m_fLamp = 0.0f;      // published for the panel
};

} // namespace QZ::DSP
