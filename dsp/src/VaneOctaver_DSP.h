// Octave divider ("Vodoviv"), in the manner of an analog octave pedal. The
// mono sum of both inputs is low-passed and shelved for detection; a
// Schmitt-trigger flip-flop changes sign once per input cycle (a square at
// half the fundamental) and a second one at every second change of the first
// (a quarter). Envelope-shifted copies of the signal are multiplied by these
// squares, each octave voice passes a one-pole and a resonant two-pole
// low-pass, the voices and the dry signal are mixed at ramped levels, DC is
// removed and the same mono result goes to both outputs.
//
// Four lanes run side by side: lane 0 the detection path, lane 1 the first
// octave voice, lane 2 the second, lane 3 spare (zero coefficients).
//
// Setters store their inputs (see Handover); the filters take them up at the
// next control tick, the levels ramp over 20 ms from there.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class VaneOctaver : public EffectKernel<VaneOctaver> {
public:
    // The DC estimate's corner: note 19.8025 (25.66 Hz).
    static constexpr float c_fOktFltPitch = 19.8025f;
    // Detection shelves: -2.5 dB and -6 dB above note 50 (146.83 Hz).
    static constexpr float c_fHiShelfBoostA = -2.5f;
    static constexpr float c_fHiShelfBoostB = -6.0f;
    static constexpr float c_fHiShelfPitch = 50.0f;

    // The eight tuning values, in their stored order.
    enum eTuning {
        eDCShiftRel1,
        eDCShiftRel2,
        eModFlt1OnePole,
        eModFlt2OnePole,
        eDivideOnePole,
        eModFlt1TwoPole, // "Cutoff 1"
        eModFlt2TwoPole, // "Cutoff 2"
        eDivideTwoPole,
        eTuningCount,
    };
    // Level ramp lanes.
    enum eLevel { eOctave1 = 0, eOctave2 = 1, eDirect = 2 };

    bool init() override;
    // Filters, followers and flip-flops cleared; the levels keep their ramp.
    void resume() override;
    void updateRateDependantValues() override;

    // Normalised inputs 0..1.
    void setParamDirect(float x);   // direct level x
    void setParamOct1Amp(float x);  // octave 1 level 0.5x
    void setParamOct2Amp(float x);  // octave 2 level 0.5x
    void setParamCutoff1(float x);  // note 116x + 4
    void setParamCutoff2(float x);  // note 116x - 10
    void setParamReso1(float x);    // damping 2 - 2 (0.56x + 0.42)
    void setParamReso2(float x);
    void setModulatorFlt1_2P(float x) { setParamCutoff1(x); }
    void setModulatorFlt2_2P(float x) { setParamCutoff2(x); }
    void setModulatorFlt1_1P(float x);
    void setModulatorFlt2_1P(float x);
    void setDivideFlt_1P(float x);
    void setDivideFlt_2P(float x);
    void setDCShiftRel1(float x);
    void setDCShiftRel2(float x);

    void onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);
    // The one per-sample step: input a + b, the result to both outputs.
    void processSample(float a, float b, float& outLeft, float& outRight);

    // Display laws of the component's texts.
    static float cutoff1Hz(float x);
    static float cutoff2Hz(float x);
    static float resonance(float x) { return 0.56f * x + 0.42f; }

    // Read by tests and benchmarks.
    const ParamRamp4& levels() const { return m_aLevels; }
    float sign1() const { return m_fSign1; }
    float sign2() const { return m_fSign2; }
    Vec4 filterCoeffs() const { return m_vF; }
    Vec4 damping() const { return m_vQ; }
    Vec4 onePoleCoeffs() const { return m_vW; }
    Vec4 decay() const { return m_vD; }
    Vec4 followerCoeffs() const { return m_vZ; }
    Vec4 shelfCoeffs() const { return m_vC; }
    Vec4 shelfGains() const { return m_vG; }
    float attack() const { return m_fAtt; }
    float release() const { return m_fRel; }

private:
    // Written by setters (any thread), read at the control tick.
    struct tSettings {
        float fTuning[eTuningCount];
        float fReso1;
        float fReso2;
    };

    void setInput(float& field, float value);
    float omega(float note) const;
    float dcShiftDecay(float x) const;
    void applySettings();
    void clearSignal();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;

    float m_fInvRate = 0.0f;
    float m_fOmegaFactor = 0.0f; // 6.283 / sample rate
    float m_fAtt = 0.0f;         // follower attack, 146.83 Hz
    float m_fRel = 0.0f;         // follower release, 14.57 Hz
    bool m_bUpperRising = false;
    bool m_bLowerRising = false;
    bool m_bBelowUpper = false;
    bool m_bCrossed = false;
    bool m_bArmed = false;
    ParamRamp4 m_aLevels;

    Vec4 m_vM; // input multipliers [1, m1, m2, 0]
    Vec4 m_vP; // envelope peaks
    Vec4 m_vD; // peak decay [0, d1, d2, 0]
    Vec4 m_vW; // one-pole coefficients [wDiv, wMod1, wMod2, 0]
    Vec4 m_vY; // one-pole states
    Vec4 m_vB; // state-variable band
    Vec4 m_vL; // state-variable low
    Vec4 m_vF; // state-variable coefficients [fDiv, fCut1, fCut2, 0]
    Vec4 m_vQ; // damping [0.68, q1, q2, 0]
    Vec4 m_vC; // shelf low-pass coefficients [cA, cB, 0, 0]
    Vec4 m_vG; // shelf gains minus one [gA - 1, gB - 1, 0, 0]
    Vec4 m_vS; // shelf low-pass states
    Vec4 m_vZ; // follower coefficients [k0, k1, kDC, 0]
    Vec4 m_vE; // followers [upper, lower, DC estimate, 0]
    float m_fLastF2 = 0.0f;
    float m_fSign1 = 1.0f;
    float m_fSign2 = 1.0f;
};

} // namespace QZ::DSP
