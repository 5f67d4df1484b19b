// The LFO's oscillator: a phase in -1..1 that advances by an increment per
// sample, free at a rate given as a note number or, with tempo sync, at a
// note value of the host tempo and locked to the host's song position.
//
// Plain data inside the LFO's byte-copied audio data.
#pragma once

namespace QZ::AB {
struct TimeInfo;
}

namespace QZ::VANE::COMP {

class SyncHelper {
public:
    SyncHelper() = default;
    SyncHelper(const SyncHelper&) = default;
    SyncHelper& operator=(const SyncHelper&) = default;
    virtual ~SyncHelper() = default;

    // Stores a new rate and its reciprocal; a rate of 0 or not finite keeps
    // the last valid one.
    void setSampleRate(float sampleRate);
    // The knob's value v: rate note 120v - 116.10259 (0.01 Hz .. 10.24 Hz
    // free); ends a restart's hold on the phase.
    void setSpeed(float value);
    // A change recomputes the increment and ends a restart's hold.
    void setTempoSync(bool on);
    // p = 2v - 1 held to -1..1.
    void setPhaseOffset(float value);
    // Back to the start of a cycle; the host position no longer moves the
    // phase until the rate or the sync switch changes.
    void restart();
    // The host's tempo and, with tempo sync and a running transport, the
    // phase at its position. A tempo of 0 or not finite is ignored.
    void onTimeInfo(const QZ::AB::TimeInfo& info);

    // Advances the phase by a control period of samples and returns the
    // cycle position 0..1 (phase plus offset 0 gives 1).
    float advance(int samples);

    float getSampleRate() const { return m_fSampleRate; }
    float getRateNote() const { return m_fRateNote; }
    bool isTempoSync() const { return m_bTempoSync; }
    float getCyclesPerBeat() const { return m_fCyclesPerBeat; }
    float getIncrement() const { return m_fIncrement; }
    float getPhase() const { return m_fPhase; }
    float getPhaseOffset() const { return m_fPhaseOffset; }
    bool isTriggered() const { return m_bTriggered; }
    // The frequency the oscillator runs at now, in Hz.
    float getFrequency() const { return m_fIncrement * m_fSampleRate * 0.5f; }

private:
    void updateIncrement();

    float m_fSampleRate = 0.0f;
    float m_fReciprocalRate = 0.0f;
    float m_fRateNote = -5.0f;
    float m_fBeatsPerSecond = 2.0f;
    bool m_bTempoSync = false;
    float m_fCyclesPerBeat = 0.0f;
    float m_fIncrement = 0.0f;
    float m_fPhase = 0.0f;
    float m_fPhaseOffset = 0.0f;
    bool m_bTriggered = false;
};

} // namespace QZ::VANE::COMP
