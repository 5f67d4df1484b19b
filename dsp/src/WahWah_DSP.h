// The Wahwah Pedal's kernel: a mono state-variable filter whose frequency,
// resonance and output level each follow the pedal along a curve the user
// shapes (heel value, toe value and a bend in the middle), with a morph from
// low-pass through band-pass to high-pass and a dry signal mixed back in.
// Both outputs carry the filtered sum of the two inputs. Every change glides
// over about 20 ms.
//
// Setters (any thread) store their real value and post a pending bit; the
// audio thread recomputes the targets from the stored values at its next
// control tick.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RateHandover_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class WahWah : public EffectBase {
public:
    bool init() override;
    void updateRateDependantValues() override;

    // x normalised 0..1.
    void setParamPedal(float x);    // pedal position
    void setParamLpBpHp(float x);   // filter mode 2x: 0 low-pass, 1 band-pass, 2 high-pass
    void setParamDry(float x);      // dry level 60x - 60 dB
    void setParamPitchMin(float x); // heel note 50x + 50
    void setParamPitchMid(float x); // bend x - 0.5
    void setParamPitchMax(float x); // toe note 50x + 70
    void setParamResMin(float x);   // heel resonance 0.35x + 0.6
    void setParamResMid(float x);
    void setParamResMax(float x);
    void setParamLvlMin(float x);   // heel level 10x dB
    void setParamLvlMid(float x);
    void setParamLvlMax(float x);

    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);
    void onControlRate();

    // A curve from m0 (heel) to m1 (toe) bent by b at the middle, at pedal p.
    static float curve(float m0, float b, float m1, float p);
    // The dry gain of a normalised Dry value: -60 dB maps to (about) 0, 0 dB to 1.
    static float dryGain(float x);
    static float dryGainOfDB(float dB);

    // For inspection: lanes 0..3 f, d, wH, wB; lane 4 the dry gain.
    const ParamRamp8& ramp() const { return m_aRamp; }
    float frequencyLimit() const { return m_fLimit; }
    float levelGain() const { return m_fLevelGain; }
    float highPassShare() const { return m_fHighShare; }
    float bandPassShare() const { return m_fBandShare; }

private:
    enum : uint32_t { ePendingSettings = 1, ePendingRate = 2 };
    enum eLane { eF, eD, eWH, eWB, eDry };

    // Real values, written by the setters.
    struct tInputs {
        float fPedal = 0.0f;
        float fMode = 0.0f;  // 0..2
        float fDryDB = 0.0f;
        float fPitch[3] = {}; // heel note, bend, toe note
        float fRes[3] = {};   // heel resonance, bend, toe resonance
        float fLevel[3] = {}; // heel dB, bend, toe dB
    };

    void setInput(float& field, float value);
    void applySettings();
    void applyFilterType();
    void applyPitch();
    void applyRes();
    void applyLevel();
    float curveOf(const float (&c)[3]) const;
    void step(float inL, float inR, float& outL, float& outR);

    // Audio thread (or while the kernel cannot run).
    ParamRamp8 m_aRamp;
    float m_fBand = 0.0f;
    float m_fLow = 0.0f;
    float m_fRadPerHz = 0.0f; // 6.283 / sample rate
    float m_fLimit = 0.0f;    // upper bound of f for the current resonance
    float m_fLevelGain = 0.0f;
    float m_fHighShare = 0.0f;
    float m_fBandShare = 0.0f;

    // Setter side.
    tInputs m_aInputs;
    RateHandover m_aRate;
    uint32_t m_uPending = 0;
};

} // namespace QZ::DSP
