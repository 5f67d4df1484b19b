// Turns the times of button taps into a tempo (the delays and the metronome
// each hold one). Lives in a component's audio unit and is used by one
// thread at a time. It never allocates (a sequence keeps only its first and
// last tap and their count), so a tap may also come from the audio thread
// (host automation, a learned controller button).
//
// A tap sequence opens with one tap and stays open until 60000 / minimum
// tempo ms pass without a second tap; with several taps it stays open until
// twice the average interval passes without a tap. A tap after that starts a
// new sequence with that tap alone.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class TempoTap {
public:
    // Minimum tempo in beats per minute: the delays pass 1, the metronome 40.
    explicit TempoTap(int minimumTempo);
    virtual ~TempoTap();

    // Records a tap now (timer ticks in nanoseconds since system start).
    void onTap();
    // The same with the tap's time given; the clock-free core of onTap.
    void onTapAt(uint64_t ticks);

    unsigned getNumValidTaps() const;
    // At least two taps a whole millisecond or more apart on average: an
    // average of 0 ms (all taps within one millisecond) gives no tempo.
    bool hasReliableTempo() const;
    // Average tap interval in whole milliseconds; 0 with fewer than two taps.
    unsigned getTappedTimeInMS() const;
    // 60000 / average interval; 0 when there is no reliable tempo.
    double getTappedTempo() const;
    double calcBPM(unsigned ms) const;

    bool isInTapProcess() const;
    bool isInTapProcessAt(uint64_t nowTicks) const;
    // Twice the average interval (ms) with two or more taps, else 0: read
    // right after a tap, the time until the sequence expires.
    double getMSTillTapExpires() const;
    double getTapExpiresFactor() const { return 2.0; }

private:
    static uint64_t now();

    uint64_t m_uFirstTap = 0; // ticks of the sequence's first and last tap
    uint64_t m_uLastTap = 0;
    uint32_t m_uTaps = 0;     // taps in the sequence
    int32_t m_iMinimumTempo;
};

} // namespace QZ::DSP
