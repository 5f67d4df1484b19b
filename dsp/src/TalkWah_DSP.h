// The Talk Wah's kernel: the sum of the two inputs, optionally brightened by
// a first difference, feeds three parallel band-pass resonators tuned to the
// first three formants of a vowel. Mouth glides the formants through four
// vowel shapes, Size shifts the first formant by up to ten semitones either
// way, Level sets the gain. Both outputs carry the same mono result.
//
// Lanes 0..2 of the frequency and gain vectors are the formants, lane 3 the
// brightening stage (its factor f4 and feedback g4); all glide over about
// 20 ms. Setters (any thread) store their value and post a pending bit; the
// audio thread recomputes the targets at its next control tick.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RateHandover_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class TalkWah : public EffectKernel<TalkWah> {
public:
    // Formant pitches (MIDI notes) of the four vowels, reached at Mouth 0,
    // 1/3, 2/3 and 1.
    static const float kVowels[4][3];

    bool init() override;
    void updateRateDependantValues() override;

    void setParamMouth(float x); // vowel position 0..1
    void setParamSize(float x);  // first formant shifted by 20x - 10 semitones
    void setParamLevel(float x); // formant 1 at 30x dB
    void setParamLvl2(float x);  // formant 2 at 40x - 40 dB relative to formant 1
    void setParamLvl3(float x);  // formant 3 likewise
    void setParamTone(float x);  // x - 0.5 dB per semitone about note 90
    void setParamTrbl(bool on);  // the brightening stage
    void setParamCmp(bool on);   // on: Size moves formant 1 only

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // The formant pitches of a Mouth value (before Size).
    static void vowelShape(float mouth, float (&shape)[3]);

    // For inspection: lanes 0..3 the frequency coefficients w1..w3 and f4,
    // lanes 4..7 the gains g1..g3 and g4.
    const ParamRamp8& ramp() const { return m_aRamp; }
    float formantPitch(int k) const { return m_fPitch[k]; }
    float formantLevel(int k) const { return m_fLevelDB[k]; }

private:
    enum : uint32_t { ePendingSettings = 1, ePendingRate = 2 };

    struct tInputs {
        float fMouth = 0.0f;
        float fSize = 0.0f;
        float fLevel = 0.0f; // dB
        float fLevel2 = 0.0f; // dB relative to Level
        float fLevel3 = 0.0f;
        float fTone = 0.0f;  // dB per semitone
        uint32_t uTreble = 0;
        uint32_t uFirstOnly = 0;
    };

    void setInput(float& field, float value);
    void applySettings();
    void step(float inL, float inR, float& outL, float& outR);

    // Audio thread (or while the kernel cannot run).
    ParamRamp8 m_aRamp;
    Vec4 m_vBand, m_vLow; // resonator states (lane 3 unused)
    float m_fMemory = 0.0f; // g4 times the previous sum
    float m_fRadPerHz = 0.0f;
    float m_fSamplesPerMs = 0.0f;
    float m_fTrebleScale = 0.0f; // 10^(-15/20)
    float m_fPitch[3] = {};   // F_k, MIDI notes
    float m_fLevelDB[3] = {}; // L_k

    // Setter side.
    tInputs m_aInputs;
    RateHandover m_aRate;
    uint32_t m_uPending = 0;
};

} // namespace QZ::DSP
