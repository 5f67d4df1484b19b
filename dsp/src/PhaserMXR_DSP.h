// Stereo phaser ("Vizoda Rive"): each channel runs through 2 to 8
// first-order all-pass stages whose common break frequency a triangle LFO
// sweeps. The sweep value passes a slow smoothing low-pass and a piecewise
// cubic / linear law that turns it into the break frequency. The second stage
// blends its all-pass output with its input, a feedback path (Color) returns
// the chain output into the later stages, dry and wet are mixed (wet polarity
// switchable) and the right LFO runs at an offset from the left (Rotate). The
// LFO runs free (0.033 .. 9.76 Hz) or on note values of the host tempo.
//
// Setters store their inputs (see Handover); the control tick takes them up
// and ramps dry, wet and feedback over 20 ms. A new stage count fades the wet
// signal out, switches at the bottom of the fade and fades it back in.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/SyncHelper_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class PhaserMXR : public EffectKernel<PhaserMXR> {
public:
    static constexpr unsigned c_uMinStages = 2;
    static constexpr unsigned c_uMaxStages = 8;
    // All-pass coefficients are held within +-c_fMaxAllPass, so no sample
    // rate and no sweep makes a stage unstable.
    static constexpr float c_fMaxAllPass = 0.99f;

    PhaserMXR();

    unsigned getTimeInfoAspects() const override { return m_aSync.getTimeInfoAspects(); }
    void onBPMChanged(double bpm) override { m_aSync.onBPMChanged(bpm); }
    void onPositionChanged(double position, bool playing) override { m_aSync.onPositionChanged(position, playing); }

    bool init() override;
    // Chain cleared; dry and wet fade in from silence over one ramp.
    void resume() override;
    void updateRateDependantValues() override;

    // Normalised inputs 0..1 unless noted.
    void setParamRate(float x);
    void setParamSync(bool on);
    void setParamDepth(float x);        // sweep half-span 0.1692x
    void setParamFrequency(float x);    // sweep centre (x - 0.5) x 0.3 + 3.145
    void setParamColor(float x);        // feedback -0.95x, sign by stage parity
    void setParamNotches(unsigned n);   // all-pass stages, held to 2 .. 8
    void setParamInvert(bool on);       // wet polarity
    void setParamDryWet(float x);
    void setParamRotate(float x);       // right LFO offset (x - 0.5) x 360 degrees

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // The LFO lamp 0..1 as the last block left it; 0 while suspended.
    float displayLfoLamp() const;
    void getRateString(float x, std::string& text) const;   // "%3.2f Hz" or a note value
    static void getNotchesString(float x, std::string& text); // seven bands: "2" .. "8"
    static void getRotateString(float x, std::string& text);
    static void getDryWetString(float x, std::string& text);
    // The stage count of a normalised value by the text's seven bands.
    static unsigned stagesForBand(float x);
    // The free LFO rate in Hz of a normalised Rate value.
    static float freeRate(float x);
    // The all-pass coefficient of a sweep value m at the current sample rate.
    float allPassCoefficient(float m) const;

    // Read by tests and benchmarks.
    int innerStages() const { return m_iInnerStages; }
    const ParamRamp4& ramp() const { return m_aRamp; }
    const SyncHelper& syncState() const { return m_aSync; }
    float sweepLow() const { return m_fLow; }
    float sweepSpan() const { return m_fSpan; }

    // Ramp lanes.
    enum eLane { eDry = 0, eWet = 1, eFeedback = 2 };

private:
    enum : uint32_t {
        eRateChanged = 1,
        eSweepChanged = 2,
        eColourChanged = 4,
        eNotchesChanged = 8,
        eMixChanged = 16,
        eRotateChanged = 32,
        eAllChanged = 63,
    };

    // Written by setters (any thread), read by the audio thread.
    struct tSettings {
        float fRate = 0.5f;
        uint32_t uSync = 0;
        float fDepth = 0.5f;
        float fFrequency = 0.5f;
        float fColour = 0.4217f;
        uint32_t uStages = 4;
        uint32_t uInvert = 0;
        float fDryWet = 0.5f;
        float fRotate = 0.5f;
    };

    template <class T>
    void setInput(T& field, T value, uint32_t bits);
    void applySettings(uint32_t bits);
    void setMixCoeffs();
    void setFeedbackTarget();
    void switchStages();
    void clearChain();
    void step(float inL, float inR, float& outL, float& outR);

    tSettings m_aSettings;
    uint32_t m_uPending = 0;

    // Derived, owned by the audio thread.
    float m_fHalfSpan = 0.0846f;
    float m_fCentre = 3.145f;
    float m_fSpan = 0.1692f;
    float m_fLow = 3.0604f;
    float m_fMix = 0.5f;
    float m_fColour = -0.42169654f; // -0.95 x Color
    bool m_bInvert = false;
    unsigned m_uStages = 4;
    int32_t m_iInnerStages = 2;
    bool m_bStagesPending = false;
    SyncHelper m_aSync;
    float m_fRotate = 0.0f;
    ParamRamp4 m_aRamp;
    Vec4 m_vFilterGain;  // one-pole low-passes: audio L, audio R, sweep L, sweep R
    Vec4 m_vFilterPole;
    Vec4 m_vFilterState;
    float m_fStage[c_uMaxStages][2]; // first stage, blend stage, six inner stages
    float m_fFeedback[2] = {0.0f, 0.0f};
    // Frequency laws premultiplied by 2 pi / sample rate, -1 folded in.
    float m_fLin1 = 0.0f, m_fLin0 = 0.0f;
    float m_fCub3 = 0.0f, m_fCub2 = 0.0f, m_fCub1 = 0.0f, m_fCub0 = 0.0f;

    float m_fLamp = 0.0f; // published for the panel
};

} // namespace QZ::DSP
