// The timing engine of the step sequencers: steps at a note value of the
// host tempo, counted in whole control periods, re-aligned to the host's song
// position while the transport runs, and the smoothing coefficient of a note
// relative to the step rate.
//
// Plain data inside the sequencers' byte-copied audio data: no pointers, no
// virtual functions.
//
// Timing: steps per second s = tempo x steps per beat / 60; T = rate /
// (period x s) control ticks per step, of which each step lasts trunc(T);
// the step note is 12 log2(s / 440) + 69. A tempo, rate or period of 0 or
// not finite leaves the last valid timing in place.
#pragma once

#include <cstdint>

namespace QZ::AB {
struct TimeInfo;
}

namespace QZ::DSP {

class StepClock {
public:
    static constexpr int kMaxSteps = 16;

    // Stores rate and period when both are usable; false otherwise.
    bool setRate(float sampleRate, int controlPeriod);
    // Recomputes ticks per step and the step note from tempo, steps per beat,
    // rate and period; false (nothing changed) when they give no valid timing.
    bool updateTiming();

    // 1, 2, 4 or 8 (quarter to thirty-second notes); the owner then runs
    // updateTiming with what depends on it.
    void setStepsPerBeat(int stepsPerBeat) { m_fStepsPerBeat = static_cast<float>(stepsPerBeat); }
    int getStepsPerBeat() const { return static_cast<int>(m_fStepsPerBeat); }

    void setNumSteps(int steps);
    int getNumSteps() const { return m_iNumSteps; }
    void incrementSteps() { setNumSteps(m_iNumSteps + 1); }
    void decrementSteps() { setNumSteps(m_iNumSteps - 1); }

    // Start of a control tick: when the step has run out, moves to the next
    // step (modulo the pattern, on unsigned values) and returns true.
    bool advance();
    // End of a control tick (a countdown that ran out stays at 0).
    void countDown()
    {
        if (m_iStepCountdown > 0)
            --m_iStepCountdown;
    }

    // The host's tempo and position of one block. Returns true when the tempo
    // changed and the timing was recomputed (the owner then recomputes what
    // depends on the step note). While the transport runs, the step moves to
    // trunc(steps per beat x position) modulo the pattern, so that the next
    // tick starts it with a fresh countdown.
    bool onTimeInfo(const QZ::AB::TimeInfo* info);

    // The coefficient of a smoother whose corner lies noteOffset semitones
    // from the step note: f = 440 x 2^((note - 69) / 12), r = rate / period.
    double coefficientForNote(float noteOffset) const;
    // The sequencers' start coefficient, corner 150 Hz at the control rate.
    double initialCoefficient() const;

    int getStep() const { return m_iStep; }
    // The current step inside the pattern (the pattern may have shrunk).
    int getStepIndex() const
    {
        return static_cast<int>(static_cast<uint32_t>(m_iStep) % static_cast<uint32_t>(m_iNumSteps));
    }
    int getTicksPerStep() const { return m_iTicksPerStep; }
    // T, the control ticks per step before truncation.
    float getTicksPerStepExact() const { return m_fTicksPerStep; }
    float getStepNote() const { return m_fStepNote; }
    float getTempo() const { return m_fTempo; }

private:
    float m_fSampleRate = 0.0f;
    int m_iControlPeriod = 0;
    int m_iStepCountdown = 0;
    int m_iTicksPerStep = 0;
    float m_fTicksPerStep = 0.0f;
    int m_iStep = 0;
    float m_fStepNote = 1.0f;
    float m_fStepsPerBeat = 1.0f;
    float m_fTempo = 120.0f;
    int m_iNumSteps = kMaxSteps;
};

} // namespace QZ::DSP
