// Oscillator phase that follows the host's song position, for tempo-synced
// kernels (phasers, tremolo, ...). The phase runs in (-1, 1], one cycle
// spanning 2. While synced and playing, each position change moves the phase
// to where the song position says it should be, either at once or by a glide
// of small steps that keeps the correction inaudible.
#pragma once

#include "dsp/src/Lfo_DSP.h"
#include "dsp/src/TimeInfoListener_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class SyncHelper : public TimeInfoListener {
public:
    // Phase units per sample of a glide: a full correction (half a cycle,
    // phase 1) takes at most 5000 samples.
    static constexpr float kGlideStep = 0.0002f;
    static constexpr float kGlideStepsPerUnit = 5000.0f; // 1 / kGlideStep

    SyncHelper() = default;
    SyncHelper(const SyncHelper&) = default;
    SyncHelper& operator=(const SyncHelper&) = default;
    virtual ~SyncHelper() = default;

    unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }
    // A tempo at or below 0 (or not finite) is ignored.
    void onBPMChanged(double bpm) override;
    void onPositionChanged(double position, bool playing) override;

    // The owner's per-sample step: glide, then the normal increment. Returns
    // the phase to read (phase plus offset, folded into (-1, 1]).
    inline float advance()
    {
        if (m_bGliding) {
            if (m_uGlideStepsLeft < 2) {
                m_fPhase += m_fRemainingGlide;
                m_bGliding = false;
            } else {
                --m_uGlideStepsLeft;
                m_fPhase += m_fGlideStep;
                m_fRemainingGlide -= m_fGlideStep;
            }
        }
        // Bounded work for any step, and the phase stays in [-1, 1) both ways.
        m_fPhase = Lfo::wrap(m_fPhase + m_fPhaseIncrement);
        return getPhase();
    }

    // Phase plus offset, reduced by 2 when above 1.
    inline float getPhase() const
    {
        const float p = m_fPhase + m_fPhaseOffset;
        return p > 1.0f ? p - 2.0f : p;
    }

    // The rate lamp (see Lfo::lamp): bright while the read phase lies above
    // the threshold, at the LFO's current rate.
    float lamp(float threshold = 0.0f) const
    {
        return Lfo::lamp(getPhase() - threshold > 0.0f, m_fPhaseIncrement * m_fSampleRate * 0.5f);
    }

    // Sample rate and its reciprocal together.
    void setSampleRate(float sampleRate)
    {
        m_fSampleRate = sampleRate;
        m_fSamplePeriod = sampleRate > 0.0f ? 1.0f / sampleRate : 0.0f;
    }

    // Written by the owning kernel.
    float m_fSampleRate = 0.0f;        // Hz
    float m_fSamplePeriod = 0.0f;      // seconds
    float m_fFreeRate = -5.0f;         // free-running rate as a note number (exp table to Hz)
    float m_fBeatsPerSecond = 2.0f;    // 120 beats per minute
    bool m_bSynced = false;            // false: positions ignored, tempo only stored
    float m_fCyclesPerBeat = 0.0f;     // from the owner's rate parameter while synced
    float m_fPhaseIncrement = 0.0f;    // phase units per sample
    float m_fPhase = 0.0f;             // in (-1, 1]
    float m_fPhaseOffset = 0.0f;       // added when the phase is read
    bool m_bHold = false;              // true: position changes ignored
    bool m_bGlide = false;             // true: position changes glide instead of jump
    bool m_bGliding = false;
    float m_fRemainingGlide = 0.0f;    // phase difference still to travel
    float m_fGlideStep = 0.0f;         // +-kGlideStep
    uint32_t m_uGlideStepsLeft = 0;
};

} // namespace QZ::DSP
