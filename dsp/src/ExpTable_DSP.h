// Exponential lookup with linear interpolation: note numbers to frequencies
// and decibels to gains without a call to pow() per sample.
//
// Entry i holds 2^(i/60 - 20): 60 entries per octave (five per semitone,
// about 0.1 dB of level per entry), from 2^-20 at entry 0 through 1 at entry
// 1200 to 2^20 at entry 2400 (+-120.41 dB around unity). Each entry also
// keeps the difference to the next one, so a lookup is one truncation, two
// comparisons and one multiply-add.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class ExpTable {
public:
    struct tEntry {
        float value;
        float delta; // value of the next entry minus this one; 0 for the last
    };

    static constexpr int32_t kLastIndex = 2400;

    // Fills the table; run once by the static instance before main().
    ExpTable();
    ~ExpTable() = default;

    // Linear interpolation in the table. Below the first entry (index -1 or
    // less) the result is 0, from index 2400 on it is 2^20. A NaN index gives
    // 0, like any index below the table, so a broken value upstream silences
    // rather than reading outside the table.
    static inline float getValue(float x)
    {
        if (!(x < 2400.0f)) // at or above the end, or NaN
            return x != x ? 0.0f : m_fExpTable[kLastIndex].value;
        if (x <= -1.0f) // truncates to a negative index
            return 0.0f;
        const int32_t i = static_cast<int32_t>(x); // toward zero, in 0..2399
        return m_fExpTable[i].value + (x - static_cast<float>(i)) * m_fExpTable[i].delta;
    }

    // Frequency in Hz of a pitch in note numbers (69 is A4 = 440 Hz): five
    // entries per semitone; 1381.8816 = 1200 + 60 * log2(440) - 5 * 69 is the
    // index at which note 0 (8.1758 Hz) sits.
    static inline float getFreqFromPitch(float pitch)
    {
        return getValue(pitch * kEntriesPerSemitone + kPitchOffset);
    }

    // Linear gain of a level in decibels: 9.965784 = 60 * log2(10) / 20
    // entries per decibel, with 0 dB at entry 1200.
    static inline float getGainFromDB(float dB)
    {
        return getValue(dB * kEntriesPerDB + kUnityIndex);
    }

    static constexpr float kEntriesPerSemitone = 5.0f;
    static constexpr float kPitchOffset = 1381.8816f; // stored as 1381.881591796875
    static constexpr float kEntriesPerDB = 9.965784f;
    static constexpr float kUnityIndex = 1200.0f;

    alignas(32) static tEntry m_fExpTable[kLastIndex + 1];
};

} // namespace QZ::DSP
