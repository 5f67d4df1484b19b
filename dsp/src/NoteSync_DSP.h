// Tempo sync on note values: a free LFO rate or delay time becomes the
// nearest plain note value (a power of two of seconds at 120 beats per
// minute), made dotted or triplet when it lies well between two plain ones,
// and the note value's display text.
//
// Rates (the modulation kernels' LFOs): the free rate as a note number p
// (69 = 440 Hz). The plain rate is the power of two in Hz whose octave is
// nearest: q = trunc((p + 1236.3763) x 0.083333336 + 0.5) x 12 - 1236.3763
// (a note number), g0 = the exponential table at q. With d = p - q semitones
// the synced rate is g0 x 1.3333334 when d > 3 (dotted), g0 x 0.75 when
// d < -3 (triplet), else g0; the LFO runs at half of it in cycles per beat.
//
// Delays: the time T in seconds; b = log2(2T) (double, stored as float),
// c = b rounded to the nearest integer (halves down), plain length
// e = 2^(c - 1) s; with f = b - c the note length is e x 4/3 when f > 0.25
// (triplet), e x 0.75 when f < -0.25 (dotted), else e. 0.3 s gives 1/4T
// (0.333 s), 0.2 s a dotted 1/16 (0.1875 s). The synced delay is the note
// length x 120 / tempo.
//
// Text: the plain rate r (1/seconds of the plain value: g0, or 1/e) gives the
// denominator n = 2r (straight, "%.0f/%.0f"), 4r (dotted, "%.0f/%.0f.") or r
// (triplet, "%.0f/%.0fT"); printed as 1 over n when n >= 0.8, else as 1/n
// over 1. One cycle per beat shows 1/4; 0.125 cycles per beat 2/1.
#pragma once

#include <string>

namespace QZ::DSP {

class NoteSync {
public:
    enum eKind { eStraight = 0, eDotted, eTriplet };

    struct tRate {
        float fPlainNote;     // q, note number of the plain rate
        float fPlainRate;     // g0 in Hz at 120 beats per minute
        float fRate;          // g: g0, or g0 x 4/3 (dotted), or g0 x 3/4 (triplet)
        float fCyclesPerBeat; // 0.5 x g
        eKind eNoteKind;
    };

    struct tDelay {
        float fPlainSeconds; // e, a power of two
        float fSeconds;      // the note length at 120 beats per minute
        eKind eNoteKind;
    };

    static tRate syncedRate(float note);
    static tDelay syncedDelay(double seconds);

    // The note value text of a plain rate and kind (replaces text).
    static void noteValueText(float plainRate, eKind kind, std::string& text);
    static void rateText(const tRate& rate, std::string& text) { noteValueText(rate.fPlainRate, rate.eNoteKind, text); }
    static void delayText(const tDelay& delay, std::string& text)
    {
        noteValueText(1.0f / delay.fPlainSeconds, delay.eNoteKind, text);
    }
};

} // namespace QZ::DSP
