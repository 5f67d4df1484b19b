// Guitar synthesizer ("Harmonic Synthesizer"), in the manner of an analog
// synth pedal. From the mono sum of both inputs it derives four voices that
// follow the played note: a sub-octave (the input tracked during every other
// cycle and held in between), the dry signal, an octave-up (full-wave
// rectified) and a square (the low-passed input hard-clipped at the height of
// a peak-hold envelope). The voices are mixed at ramped levels and sent
// through a resonant low-pass whose cutoff sweeps from a start to a stop note
// on every detected onset; a gate with a set attack time opens the result
// when the input's envelope passes a threshold. Both outputs carry the same
// mono result.
//
// The filter stages run four lanes at once, one lane per path:
//   lane 0 detection low-pass, lane 1 rectified octave path, lane 2
//   amplitude envelope, lane 3 the swept voice filter.
//
// Setters store their inputs (see Handover); the control tick takes them up.
// The voice levels ramp over 20 ms and fade in from 0 after every resume.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class MicroSynth : public EffectKernel<MicroSynth> {
public:
    // Level ramp lanes.
    enum eVoice { eSub = 0, eDry = 1, eOctave = 2, eSquare = 3 };

    // Held coefficients and closed gates use this in place of 0, which keeps
    // the held filters out of the denormal range.
    static constexpr float c_fClosed = 1e-15f;

    bool init() override;
    // Signal state cleared; the voice levels fade in from 0.
    void resume() override;
    // Rate-dependent values from the stored inputs; the signal state cleared.
    void updateRateDependantValues() override;

    // Normalised inputs 0..1.
    void setParamSub(float x);        // sub-octave level 0.5x
    void setParamDry(float x);        // dry level 0.5x
    void setParamSquare(float x);     // square level 0.5x
    void setParamOctave(float x);     // octave level 1.5x, compensated for the band gain
    void setParamTrig(float x);       // onset sensitivity
    void setParamThreshold(float x);  // gate threshold 0.01x
    void setParamResonance(float x);  // damping 1.12 - 0.967x
    void setParamStartFreq(float x);  // sweep start note 78x + 42
    void setParamStopFreq(float x);   // sweep stop note 78x + 42
    void setParamRate(float x);       // a 70-note sweep takes 3.92x + 0.08 s
    void setParamDelay(float x);      // gate attack time constant 1.299x + 0.001 s
    void setParamBass(bool on);       // envelope smoothing 10 Hz on, 20 Hz off

    void onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float a, float b, float& outLeft, float& outRight);

    void getParamThresholdString(float x, std::string& text) const; // "%6.4f"
    void getRateString(float x, std::string& text) const;           // "%5.3f s"
    void getFrequencyString(float x, std::string& text) const;      // "%4.0f Hz"
    void getDelayString(float x, std::string& text) const;          // "%4.0f ms"

    // Read by tests and benchmarks.
    const ParamRamp4& levels() const { return m_aLevels; }
    float sweepNote() const { return m_fSweepNote; }
    float damping() const { return m_vQ.lane(3); }
    float gateAttack() const { return m_fGateAttack; }
    float gateRelease() const { return m_fA1; }
    float bassCoeff() const { return m_vF.lane(2); }
    float envelopeCoeff() const { return m_vZ.lane(1); }
    float sweepRate() const { return m_fSweepRate; }
    bool gateOpen() const { return m_fGate == 1.0f; }
    float peakHold() const { return m_vV.lane(3); }

private:
    enum : uint32_t {
        eOctaveChanged = 1,
        eOtherChanged = 2,
        eAllChanged = 3,
    };

    // Written by setters (any thread), read at the control tick.
    struct tSettings {
        float fOctave;
        float fTrig;
        float fThreshold;   // 0.01x
        float fResonance;   // damping
        float fStartNote;
        float fStopNote;
        float fRate;
        float fDelay;
        uint32_t uBass;
    };

    void setInput(float& field, float value, uint32_t bits);
    void applySettings(uint32_t bits);
    void clearSignal();
    // False once a value of the signal state is NaN or infinite.
    bool stateIsFinite() const;
    void step(float x, float& out);

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    ParamRamp4 m_aLevels;

    float m_fOmega = 0.0f; // 2 pi / sample rate
    float m_fA1 = 0.0f;    // 1.034 ms
    float m_fA2 = 0.0f;    // 48.03 ms
    float m_fA3 = 0.0f;    // 0.564 s
    float m_fGateAttack = 0.0f;
    float m_fTrigSensitivity = 0.5f;
    float m_fGateThreshold = 0.005f;
    float m_fStartNote = 85.0f;
    float m_fStopNote = 85.0f;
    float m_fSweepNote = 85.0f;
    float m_fSweepRate = 0.0f; // notes per sample
    float m_fFlipOn = 0.0f;    // the flip-flop's on value, 2600 Hz as a coefficient

    // Signal state.
    bool m_bTrigger = false;
    bool m_bDivider = false;
    float m_fUpper = 0.0f;   // divider envelopes
    float m_fLower = 0.0f;
    float m_fPhi = c_fClosed;  // flip-flop
    float m_fGate = c_fClosed; // gate of the previous sample
    float m_fX1 = 0.0f, m_fX2 = 0.0f; // inputs one and two samples back
    float m_fD1 = 0.0f, m_fD2 = 0.0f; // detection one and two samples back
    float m_fOctaveBand = 0.0f;       // octave band of the previous sample
    float m_fMix = 0.0f;              // voice mix of the previous sample

    Vec4 m_vY, m_vW;             // one-poles
    Vec4 m_vB, m_vL, m_vQ, m_vF; // state-variable filters
    Vec4 m_vE, m_vZ;             // followers
    Vec4 m_vV, m_vC;             // voice filters
};

} // namespace QZ::DSP
