// The delay time of a delay with Tempo Sync: the free time of its knob, or
// the note value of that time (the delays' quantisation, see NoteSync) played at the host
// tempo.
//
// A new time or a switch of Tempo Sync takes effect at once (the note value
// at the current tempo, or the free time again). A tempo change moves a
// synced time only when the tempo factor (tempo / 120) moved by more than
// the threshold since the time was computed: changes of less than about one
// beat per minute leave the delay alone.
//
// Plain data, owned by the audio thread of the kernel that embeds it.
#pragma once

namespace QZ::DSP {

class TempoSyncedTime {
public:
    // Squared tempo-factor change that recomputes a synced time.
    static constexpr float kTempoThreshold = 6.9e-5f;

    // The tempo factor of a host tempo: bpm / 120 (1/120 as the float
    // 0.0083333338; the product in double, kept as a float). False, and the
    // factor left alone, for a tempo that cannot be one: 0 or below, above a
    // million beats per minute, or not a number.
    static bool tempoFactorFor(double bpm, float& factor)
    {
        if (!(bpm > 0.0 && bpm <= 1e6))
            return false;
        factor = static_cast<float>(bpm * 0.008333333767950535);
        return true;
    }

    // The knob's free time and its note value at 120 BPM, in any one unit.
    void setTime(float freeTime, float noteAt120)
    {
        m_fFreeTime = freeTime;
        m_fNoteAt120 = noteAt120;
    }

    // The time in use after a settings change (timeChanged: setTime was
    // called) or a tempo notification; true when it changed.
    bool update(bool timeChanged, bool sync, float tempoFactor)
    {
        const bool stale = timeChanged || sync != m_bSync;
        m_bSync = sync;
        if (!sync) {
            if (!stale)
                return false;
            m_fTime = m_fFreeTime;
            m_fAppliedTempoFactor = 0.0f;
            return true;
        }
        const float moved = tempoFactor - m_fAppliedTempoFactor;
        if (!stale && moved * moved <= kTempoThreshold)
            return false;
        m_fAppliedTempoFactor = tempoFactor;
        m_fTime = m_fNoteAt120 * (1.0f / tempoFactor);
        return true;
    }

    float time() const { return m_fTime; }
    float freeTime() const { return m_fFreeTime; }
    float noteAt120() const { return m_fNoteAt120; }
    bool isSynced() const { return m_bSync; }

private:
    float m_fFreeTime = 0.0f;
    float m_fNoteAt120 = 0.0f;
    float m_fTime = 0.0f;
    float m_fAppliedTempoFactor = 0.0f; // the synced time's; 0 while free
    bool m_bSync = false;
};

} // namespace QZ::DSP
