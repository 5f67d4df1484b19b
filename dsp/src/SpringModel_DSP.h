// The spring model that both spring reverb kernels run: up to four springs
// side by side, one per lane of the four-lane vectors that carry them through
// their filters and smoothing.
//
// Per spring, one feedback loop: the input passes a one-pole high-pass
// (Bass); with the fed-back end of the spring it passes a loop high-pass
// (Low Damping), a loop low-pass (High Damping) and a narrow two-pole notch
// (a state-variable band-pass subtracted from its own input) near 2.7 kHz or
// 2.1 kHz, then the spring itself (SpringCombFilter). The loop gain sets the
// decay: a loop of L_i milliseconds falls by 60 dB in 10^(3x - 1) seconds
// (0.1 s to 100 s over Reverb Time x).
//
// Settings reach the sound through a 20 ms ramp of twelve lanes (filters,
// input and wet gain; feedback per spring; static delay per spring), except
// High Damping, which applies at once (at the next control tick). Setters
// store their inputs and post a pending bit (see Handover); the tick
// recomputes every target from them. A resume is staged the same way.
//
// Storage: the rings and lines of every spring lie in one block that the
// owner keeps (setStorage; storageFloatsFor gives its size at a rate): the
// model lives inside byte-copied audio data, or inside an amplifier's kernel,
// and only points at the block. An owner reserves the block and hands it over
// before it sets a new rate; without it the springs are silent.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/SpringCombFilter_DSP.h"
#include "dsp/src/TickWatch_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstddef>
#include <cstdint>

namespace QZ::DSP {

template <int Springs>
class SpringModel : public EffectBase {
    static_assert(Springs >= 1 && Springs <= 4, "one spring per lane");

public:
    static constexpr int kSprings = Springs;

    // Lanes of the ramp.
    enum eLane {
        eBassLane = 0,
        eLowDampingLane = 1,
        eInputLane = 2,
        eWetLane = 3,
        eFeedbackLanes = 4, // + spring
        eStaticDelayLanes = 8, // + spring
    };

    // The constants of spring i (lanes 0..3).
    struct tSpring {
        float fLengthFactor;
        float fNotchPitch;
        float fNotchDamping;
        float fFirstTap; // ms
        float fTapRatio;
    };
    static const tSpring kSpringTable[4];

    // A, the all-pass ring size: 2 << trunc(log2(fs x 0.00365)) (256 at 44.1
    // and 48 kHz); B, the long line size: 2 << trunc(log2(fs x 0.071)) (4096).
    static int32_t ringSizeFor(float sampleRate);
    static int32_t lineSizeFor(float sampleRate);
    static std::size_t storageFloatsFor(float sampleRate)
    {
        return Springs * SpringCombFilter::floatsFor(ringSizeFor(sampleRate), lineSizeFor(sampleRate));
    }

    // coef(p) = min(hz(p) x 6.283 / fs, 0.99).
    float coefficient(float pitch) const;
    // One step of the notch: s = x - a; the band-pass a and low-pass b move
    // on with frequency coefficient f and damping d; returns s.
    static Vec4 notch(Vec4 x, Vec4& a, Vec4& b, Vec4 f, Vec4 d);
    // The notch's coefficient for a pitch: hz(pitch) x 2 / fs (at least 0).
    static float notchFrequency(float pitch, float sampleRate);

    // The owner's block, at least storageFloatsFor(rate) floats at the rate
    // it sets next, 32-byte aligned; it must outlive every copy of the model.
    void setStorage(float* storage, std::size_t floats);

    bool init() override;
    // Staged: the next tick clears the filters, rings and lines.
    void resume() override;
    // With the model not running: ramp length, sizes, springs placed in the
    // storage and cleared, targets at the new rate (the current values are
    // kept, so changed delays glide).
    void updateRateDependantValues() override;

    void setParamReverbTime(float x);   // decay 10^(3x - 1) s
    void setParamSpringLength(float x); // 1 + 109 x ms
    void setParamReverb(float x);       // wet gain x^2
    void setParamBass(float x);         // input high-pass at pitch 20 + 110 (1 - x)
    void setParamLowDamping(float x);   // loop high-pass at pitch 80 x
    void setParamHighDamping(float x);  // loop low-pass at pitch 100 + 40 (1 - x), no ramp
    void setParamInputMute(bool on);

    // One control tick; returns the ramp state: 0 idle, 2 ramp started,
    // 3 ramping, 4 ramp just ended.
    int32_t onControlRate();

    // Read by tests and benchmarks (audio-thread state).
    float current(int lane) const { return m_aRamp.currentLane(lane); }
    float target(int lane) const { return m_aRamp.target(lane); }
    float highDampingCoefficient() const { return m_vHighDampCoef.first(); }
    float notchCoefficient(int spring) const { return m_vNotchFreq.lane(spring); }
    float feedbackGain(int spring) const { return m_aRamp.target(eFeedbackLanes + spring); }
    int32_t rampTicks() const { return m_aRamp.clock().length(); }
    int32_t ringSize() const { return m_iRingSize; }
    int32_t lineSize() const { return m_iLineSize; }
    const SpringCombFilter& spring(int i) const { return m_aSprings[i]; }
    bool hasSprings() const { return m_aSprings[0].isAttached(); }

protected:
    // The frame shared by both kernels: x holds each spring's input before
    // the input gain; returns each spring's reverb output (lanes past the
    // springs are 0).
    Vec4 runFrame(Vec4 x);
    float wetGain() const { return m_aRamp.currentLane(eWetLane); }
    // At a block's start: lets the ramp settle when ticks stopped coming.
    void beginBlock(int frames)
    {
        if (m_aTickWatch.missedTick(frames, m_iControlPeriod))
            m_aRamp.land();
        // A resume empties the springs before the block, not at the next tick.
        if (m_iRingSize != 0 && Handover::take(m_uResume) != 0)
            applyResume();
    }

private:
    struct tSettings {
        float fReverbTime = 0.5f;
        float fSpringLength = 0.5f;
        float fReverb = 0.5f;
        float fBass = 0.5f;
        float fLowDamping = 0.5f;
        float fHighDamping = 0.5f;
        uint32_t uInputMute = 0;
    };

    void applySettings();
    void applyResume();
    void placeSprings();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;
    uint32_t m_uResume = 0;

    float m_fOmegaPerHz = 0.0f; // 6.283 / fs
    int32_t m_iRingSize = 0;    // A
    int32_t m_iLineSize = 0;    // B
    int32_t m_iWritePosA = 0;
    int32_t m_iRampState = 0;
    Vec4 m_vFeedbackIn; // per spring, the end of its second line on the last sample
    Vec4 m_vInputLp;    // the input low-pass whose complement is the Bass high-pass
    Vec4 m_vLoopLp;     // the loop low-pass whose complement is the Low Damping high-pass
    Vec4 m_vDampLp;     // the High Damping low-pass
    Vec4 m_vHighDampCoef;
    Vec4 m_vNotchA, m_vNotchB;
    Vec4 m_vNotchFreq;
    Vec4 m_vNotchDamp;
    ParamRamp12 m_aRamp;
    SpringCombFilter m_aSprings[Springs];
    float* m_pStorage = nullptr; // the owner's
    std::size_t m_uStorageFloats = 0;
    TickWatch m_aTickWatch;
};

extern template class SpringModel<2>;
extern template class SpringModel<4>;

} // namespace QZ::DSP
