// A musical position: whole quarter notes, ticks of 1/240000 quarter note,
// and the same position as a real number of quarter notes.
#pragma once

#include <cmath>
#include <cstdint>

namespace QZ::AB {

struct BeatTickTime {
    static constexpr uint32_t kTicksPerBeat = 240000;
    static constexpr uint32_t kTicksPerSixteenth = 60000;
    static constexpr uint32_t kTicksPerMidiClock = 10000;

    int32_t beats = 0;     // from the song start; negative before it
    uint32_t ticks = 0;    // 0 .. 239999
    double position = 0.0; // quarter notes

    BeatTickTime() = default;
    BeatTickTime(int32_t b, uint32_t t) : beats(b), ticks(t) { updatePosition(); }

    void updatePosition() { position = double(beats) + double(ticks) / double(kTicksPerBeat); }
    // Position as a signed tick count (for differences and comparisons).
    int64_t totalTicks() const { return int64_t(beats) * kTicksPerBeat + int64_t(ticks); }
    // Sets beats and ticks from a signed tick count (floor division) and
    // recomputes the double.
    void setTotalTicks(int64_t t)
    {
        int64_t b = t / int64_t(kTicksPerBeat);
        int64_t r = t % int64_t(kTicksPerBeat);
        if (r < 0) {
            r += kTicksPerBeat;
            --b;
        }
        beats = int32_t(b);
        ticks = uint32_t(r);
        updatePosition();
    }
    // From a position in quarter notes: beats its whole part (toward zero),
    // ticks the rest rounded to the nearest tick (explicitly, whatever the
    // rounding mode) and carried into the beats. Positions beyond the range
    // of the beats (or not a number: 0) are held at its ends.
    static BeatTickTime fromQuarterNotes(double q)
    {
        constexpr double kLimit = 2147483646.0;
        if (std::isnan(q))
            q = 0.0;
        q = q < -kLimit ? -kLimit : (q > kLimit ? kLimit : q);
        const double whole = std::trunc(q);
        BeatTickTime t;
        t.setTotalTicks(int64_t(whole) * int64_t(kTicksPerBeat) +
                        int64_t(std::floor((q - whole) * double(kTicksPerBeat) + 0.5)));
        return t;
    }
    bool samePlace(const BeatTickTime& o) const { return beats == o.beats && ticks == o.ticks; }
};

// Ordered by beats, then ticks; the double takes no part.
inline bool operator<(const BeatTickTime& a, const BeatTickTime& b)
{
    return a.beats != b.beats ? a.beats < b.beats : a.ticks < b.ticks;
}
inline bool operator==(const BeatTickTime& a, const BeatTickTime& b) { return a.samePlace(b); }
inline bool operator!=(const BeatTickTime& a, const BeatTickTime& b) { return !a.samePlace(b); }
inline bool operator<=(const BeatTickTime& a, const BeatTickTime& b) { return !(b < a); }
inline bool operator>(const BeatTickTime& a, const BeatTickTime& b) { return b < a; }
inline bool operator>=(const BeatTickTime& a, const BeatTickTime& b) { return !(a < b); }

} // namespace QZ::AB
