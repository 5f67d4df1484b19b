// Mono-in, stereo-out chorus and vibrato. The sum of the inputs is
// high-passed, given a low shelf (Bass, Mid), band-limited and written into a
// short delay line; a triangle LFO moves the read position; the delayed
// signal passes a treble low-pass and is mixed with the dry signal into a
// stereo image (dry to one side, wet to the other, narrowed by Stereo). In
// chorus mode the LFO is slow and the depth fixed; in vibrato mode it is
// faster, the depth is a setting and the read position is smoothed by a slow
// low-pass. The LFO runs free or on note values of the host tempo.
//
// Owners: the Ensemble component and the Rado Zev amplifier. Both keep the
// delay memory outside the kernel (the kernel is copied byte for byte): they
// reserve delayFramesFor(rate) floats, hand them over with setDelayStorage,
// then write the sample rate and control period and call
// updateRateDependantValues. init, the setters, resume / suspend,
// onControlRate once per control period and processBuffer or processSample
// do the rest. The static processing functions are null: owners call the
// operations directly.
//
// Setters store their inputs (see Handover); the control tick takes them up
// and ramps every gain and delay value over about 20 ms.
#pragma once

#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class VaneEnsemble : public EffectBase {
public:
    // Make-up gain of the wet path: +12.2 dB.
    static constexpr float c_fWetMakeUp = 4.0738f;

    VaneEnsemble();

    unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }
    void onBPMChanged(double bpm) override;
    void onPositionChanged(double beats, bool playing) override;

    // The start state: chorus mode, no output gains (silent until a setter
    // runs), sync off, 120 beats per minute.
    bool init() override;
    // Filters cleared; every smoothed value ramps up from 0 over about 20 ms.
    void resume() override;
    // Ramp length, LFO step, fixed filter corners; the delay line is aimed at
    // the storage (at most the power of two above 12 ms of samples) and cleared.
    void updateRateDependantValues() override;

    // Frames of delay line the kernel uses at a sample rate: the power of two
    // above 12 ms (1024 at 44.1 and 48 kHz, 2048 at 96 kHz, 4096 at 192 kHz).
    static int32_t delayFramesFor(float sampleRate);
    // The owner's delay memory; it must outlive every copy of the kernel.
    void setDelayStorage(float* storage, int32_t frames);

    // Normalised inputs 0..1.
    void setParamVolume(float x);        // -15 .. +15 dB
    void setParamMix(float x);           // wet share
    void setParamStereo(float x);        // width 0.5 + 0.5x
    void setParamBass(float x);          // shelf gain -20 .. 0 dB
    void setParamMid(float x);           // shelf corner, note 137 .. 57
    void setParamTreble(float x);        // wet low-pass, note 38 .. 138
    void setParamDelay(float x);         // base delay
    void setParamVibratoDepth(float x);  // vibrato depth and delay
    void setParamVibratoRate(float x);   // vibrato LFO 3.24 .. 11.56 Hz
    void setParamChorusIntens(float x);  // chorus LFO 0.1 .. 3.0 Hz
    void setParamMode(bool vibrato);
    void setParamTempoSync(bool on);     // takes effect at the next control tick

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float a, float b, float& left, float& right);
    void onControlRate();

    // The LFO lamp 0..1 as the last block left it; 0 while suspended.
    float displayLfoLamp() const;

    // Read by tests and benchmarks.
    const ParamRamp8& ramp() const { return m_aRamp; }
    float lfoIncrement() const { return m_fLfoIncrement; }
    float noteRate() const { return m_fNoteRate; }
    int32_t delayFrames() const { return m_aLine.frames(); }
    float lfoPhase() const { return m_fPhase; }

    // Ramp lanes: vector A, then vector B.
    enum eLane {
        eCentre = 0, eDepth = 1, eFeed = 2, eBassMinusOne = 3, // A
        eDryLeft = 4, eWetRight = 5, eWetLeft = 6, eDryRight = 7, // B
    };

private:
    enum : uint32_t { ePendingSettings = 1 };

    // Written by setters (any thread), read by the audio thread.
    struct tSettings {
        float fVolume = 0.5f;
        float fMix = 0.5f;
        float fStereo = 0.5f;
        float fBass = 0.5f;
        float fMid = 0.5f;
        float fTreble = 0.5f;
        float fDelay = 0.5f;
        float fVibratoDepth = 0.5f;
        float fVibratoRate = 0.5f;
        float fChorusIntens = 0.5f;
        uint32_t uVibrato = 0;
        uint32_t uSync = 0;
    };

    template <class T>
    void setInput(T& field, T value);
    void applySettings();
    void setLfoF(float pitch);
    void updateIncrement(float pitch);
    void step(float sum, float& left, float& right);
    void publishLamp();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    bool m_bSettingsApplied = false;

    // Derived, owned by the audio thread.
    float m_fInverseRate = 0.0f;
    float m_fAngular = 0.0f;        // 6.283 / fs
    float m_fVolume = 1.0f;
    float m_fMix = 0.5f;
    float m_fStereo = 1.0f;
    bool m_bVibrato = false;
    float m_fChorusPitch = -28.7891f;
    float m_fVibratoDepth = 0.0f;   // samples
    float m_fVibratoDelayFactor = 4.296f;
    float m_fDelayFactor = 1.0f;
    float m_fChorusDelayFactor = 2.3f;
    float m_fVibratoPitch = -5.0f;
    float m_fTempo = 2.0f;          // beats per second
    bool m_bSync = false;
    float m_fNoteRate = 0.0f;       // cycles per beat when synced
    float m_fMidFrequency = 0.0f;
    float m_fMidScale = 0.0f;
    ParamRamp8 m_aRamp;
    float m_fLfoIncrement = 0.0f;
    MonoDelayLine m_aLine;
    float* m_pStorage = nullptr;
    int32_t m_iStorageFrames = 0;
    Vec4 m_vCoeff1;   // input tracker, position smoother, feed low-pass, shelf low-pass
    Vec4 m_vCoeff2;   // dry low-pass, wet low-pass (Treble), pre-delay low-pass, unused
    Vec4 m_vBank1In;
    Vec4 m_vBank1State;
    Vec4 m_vBank2State;
    float m_fPhase = 0.0f;

    float m_fLamp = 0.0f; // published for the panel
};

} // namespace QZ::DSP
