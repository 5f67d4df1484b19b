// Rotary speaker: a cabinet with a treble and a bass rotor that turn at
// their own speeds and accelerate towards a slow or a fast target. Each
// rotor's angle is read at two listening points (set apart by the rotor's
// spread) through a one-turn distance curve; the four values (treble A and B,
// bass A and B) move, sample by sample, the delays (Doppler), gains and, for
// the treble rotor, the brightness of four taps per rotor into two short
// delay lines. "Cabinet Tone" feeds the lines from a crossover with cabinet
// peaks, otherwise the right input feeds the treble rotor, the left the bass.
//
// Rates: the rotor mechanics run at 110.145 ticks per second, taken on
// control-period boundaries; the LFO values ramp linearly from tick to tick;
// tap gains and the wet level ramp over 20 ms.
//
// Setters (any thread) store their values (see Handover); the next control
// tick takes them up. Everything lives in the kernel's own bytes (two
// 512-sample lines), so byte copies of the kernel keep playing.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class Rotator : public EffectKernel<Rotator> {
public:
    // Samples per delay line: the longest tap (2.02 ms plus two samples)
    // fits up to about 250 kHz.
    static constexpr int32_t kLineLength = 512;
    // Entries of the distance curve: one turn.
    static constexpr int32_t kCurveLength = 128;
    // Rotor model ticks per second.
    static constexpr float kRotorTickRate = 110.145f;

    // The distance of the rotating source from a listening point over one
    // turn, -1 nearest (entry 31) to +1 farthest (entry 95): made once from
    // its formula, shared and constant.
    static const float* const s_pLeslieLfo;
    // The curve at a phase in [0, 128), linearly interpolated, wrapping.
    static float leslieAt(float phase);

    Rotator() = default;

    // Start state: rotors standing, spreads 0.5 units, cabinet tone on, wet
    // and every tap gain 0.
    bool init() override;
    // Wet on its target at once; lines and filters cleared. The rotors turn on
    // where they were.
    void resume() override;
    void updateRateDependantValues() override;

    // Normalised inputs 0..1 (switches 0 or 1).
    void setParamSlowFast(float x);      // fast from above 0.5
    void setParamTrblSlow(float x);      // 0 .. 1.44 Hz
    void setParamTrblFast(float x);      // 1.44 .. 11.8 Hz
    void setParamBassSlow(float x);      // 0 .. 1.44 Hz
    void setParamBassFast(float x);      // 1.44 .. 11.0 Hz
    void setParamTrblAccel(float x);     // corner of note 90x - 90
    void setParamBassAccel(float x);     // corner of note 90x - 121
    void setParamTrblSpread(float x);    // 0 .. 64 curve units
    void setParamBassSpread(float x);
    void setParamBalance(float x);       // bass (0) to treble (1)
    void setParamPan(float x);
    void setParamDistance(float x);      // depth of the level modulation: 1 - x
    void setParamCabinetTone(float x);   // on from above 0.5
    void setParamWet(float x);

    // The filter-table look-ups take 6.283 / fs as their pitch scale (the only
    // scale this kernel has; the owner switches the mode on after init).
    void setKVCompatibilityMode(bool on) { m_bCompatibilityMode = on; }
    bool isKVCompatibilityMode() const { return m_bCompatibilityMode; }

    void onControlRate();
    // in and out may be the same arrays.
    void processBuffer(const float* const* in, float** out, int frames);

    // The wet ramp: start towards the target, end on it.
    void startSmooth();
    void endSmooth();

    // Read by tests and benchmarks.
    struct tRotor {
        float fSpeed;        // Hz
        float fTargetSpeed;  // Hz
        float fAcceleration; // per rotor tick
        float fPhase;        // curve units, [0, 128)
        float fSpread;       // curve units
    };
    tRotor treble() const { return {m_fTrebleSpeed, m_fTrebleTarget, m_fTrebleAccel, m_fTreblePhase, m_fTrebleSpread}; }
    tRotor bass() const { return {m_fBassSpeed, m_fBassTarget, m_fBassAccel, m_fBassPhase, m_fBassSpread}; }
    float wet() const { return m_fWet; }
    float rotorTickStep() const { return m_fRotorTickStep; }
    float lfoRampFactor() const { return m_fLfoRampFactor; }
    int32_t rampLength() const { return m_aWetClock.length(); }
    bool isCabinetTone() const { return m_bCabinetTone; }
    // Lanes: direct A, cross A, direct B, cross B.
    Vec4 trebleGains() const { return m_aTrebleGains.current(0); }
    Vec4 bassGains() const { return m_aBassGains.current(0); }
    Vec4 trebleDepths() const { return m_aTrebleGains.current(1); }
    Vec4 bassDepths() const { return m_aBassGains.current(1); }
    // Treble A, treble B, bass A, bass B.
    Vec4 lfoValues() const { return m_vLfo; }
    struct tCoeffs {
        float fFrequency;
        float fDamping;
    };
    tCoeffs crossover() const { return {m_fCrossoverF, m_fCrossoverD}; }
    tCoeffs bassPeak() const { return {m_fBassPeakF, m_fBassPeakD}; }
    tCoeffs treblePeak() const { return {m_fTreblePeakF, m_fTreblePeakD}; }

private:
    enum : uint32_t { ePendingSettings = 1, ePendingGains = 2, ePendingWet = 4 };

    // Written by setters (any thread), taken up at the next control tick.
    struct tSettings {
        float fTrebleSlow = 0.0f;
        float fTrebleFast = 0.0f;
        float fBassSlow = 0.0f;
        float fBassFast = 0.0f;
        float fTrebleAccel = 0.0f;
        float fBassAccel = 0.0f;
        float fTrebleSpread = 0.5f;
        float fBassSpread = 0.5f;
        float fBalance = 0.0f;
        float fPan = 0.0f;
        float fCloseness = 0.0f;
        float fWet = 0.0f;
        uint32_t uFast = 0;
        uint32_t uCabinetTone = 1;
    };

    template <class T>
    void setInput(T& field, T value, uint32_t bits);
    void applySettings(uint32_t bits);
    void rampTapGains();
    void rotorTick();
    void step(float x0, float x1, float& y0, float& y1);
    void clearAudioState();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    bool m_bCompatibilityMode = false;

    // Rotors.
    bool m_bFast = false;
    float m_fTrebleTarget = 0.0f;
    float m_fTrebleAccel = 0.0f;
    float m_fTrebleSpread = 0.5f;
    float m_fTrebleSpeed = 0.0f;
    float m_fTreblePhase = 0.0f;
    float m_fBassTarget = 0.0f;
    float m_fBassAccel = 0.0f;
    float m_fBassSpread = 0.5f;
    float m_fBassSpeed = 0.0f;
    float m_fBassPhase = 0.0f;
    float m_fRotorTickStep = 0.0f;
    float m_fRotorAccumulator = 1.0f;
    float m_fLfoRampFactor = 0.0f;
    Vec4 m_vLfo;          // treble A, treble B, bass A, bass B
    Vec4 m_vLfoStep;

    // Levels.
    bool m_bCabinetTone = true;
    float m_fBalance = 0.0f;
    float m_fPan = 0.0f;
    float m_fCloseness = 0.0f;
    int32_t m_iGainCountdown = 0;
    ParamRamp8 m_aTrebleGains;   // G (vector 0) and K (vector 1)
    ParamRamp8 m_aBassGains;     // H and M
    float m_fWetTarget = 0.0f;
    float m_fWet = 0.0f;
    float m_fWetIncrement = 0.0f;
    bool m_bWetChanged = false;
    RampClock m_aWetClock;

    // Audio path.
    float m_fSamplesPerMs = 0.0f;
    float m_fOmega = 0.0f;        // 6.283 / fs
    Vec4 m_vToneCentre;
    Vec4 m_vToneSwing;
    Vec4 m_vToneBand;
    Vec4 m_vToneLow;
    float m_fCrossoverF = 0.0f, m_fCrossoverD = 0.0f, m_fCrossoverLow = 0.0f, m_fCrossoverBand = 0.0f;
    float m_fTreblePeakF = 0.0f, m_fTreblePeakD = 0.0f, m_fTreblePeakLow = 0.0f, m_fTreblePeakBand = 0.0f;
    float m_fBassPeakF = 0.0f, m_fBassPeakD = 0.0f, m_fBassPeakLow = 0.0f, m_fBassPeakBand = 0.0f;
    int32_t m_iTrebleWrite = 0;
    int32_t m_iBassWrite = 0;
    alignas(16) float m_fTrebleLine[kLineLength] = {};
    alignas(16) float m_fBassLine[kLineLength] = {};
};

} // namespace QZ::DSP
