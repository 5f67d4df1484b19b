// Linear-phase FIR decimation from 4 or 8 times the rate back to the input
// rate: 16 or 32 Catmull-Rom taps (CatmullRom::decimationTap) over the newest
// oversampled values. Fed one block of `Factor` values per input sample,
// newest first (lane 0 of block[0] is the latest value, lane 3 of the last
// vector the earliest: the order Upsampler::points gives). A kernel that
// produces its sub-steps in time order writes the last sub-step to lane 0.
//
// The centre tap sits 2 x Factor - 1 oversampled values back (1.75 input
// samples at 4x, 1.875 at 8x). A constant input gives that constant: the taps
// sum to 1.
#pragma once

#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/Vec4_DSP.h"

namespace QZ::DSP {

namespace DETAIL {
template <int Factor>
struct tDecimationTaps {
    alignas(16) float t[Factor][4]; // tap m at t[m / 4][m % 4]
};
template <int Factor>
constexpr tDecimationTaps<Factor> makeDecimationTaps()
{
    tDecimationTaps<Factor> t{};
    for (int m = 0; m < 4 * Factor; ++m)
        t.t[m >> 2][m & 3] = CatmullRom::decimationTap(Factor, m);
    return t;
}
template <int Factor>
inline constexpr tDecimationTaps<Factor> c_decimationTaps = makeDecimationTaps<Factor>();
} // namespace DETAIL

template <int Factor>
class Decimator {
    static_assert(Factor == 4 || Factor == 8, "4x or 8x");

public:
    static constexpr int c_iFactor = Factor;
    static constexpr int c_iTaps = 4 * Factor;
    static constexpr int c_iBlocks = Factor / 4; // vectors per input sample
    static constexpr int c_iVectors = Factor;    // vectors of values and taps

    // Taps m = 4v .. 4v + 3 (tap m weights the value m steps back).
    static Vec4 taps(int v) { return Vec4::load(DETAIL::c_decimationTaps<Factor>.t[v]); }

    void clear() { fill(0.0f); }

    // Every remembered value set to `value`: a stage that rests at a value
    // other than 0 starts from it without a step.
    void fill(float value)
    {
        for (Vec4& v : m_vValues)
            v = Vec4(value);
    }

    // Takes this sample's block and returns the decimated output. Each lane
    // sums its taps in order of age, then the four lane sums are added.
    float push(const Vec4* block)
    {
        for (int b = c_iVectors - 1; b >= c_iBlocks; --b)
            m_vValues[b] = m_vValues[b - c_iBlocks];
        for (int b = 0; b < c_iBlocks; ++b)
            m_vValues[b] = block[b];
        Vec4 acc = m_vValues[0] * taps(0);
        for (int v = 1; v < c_iVectors; ++v)
            acc = Vec4::mulAdd(m_vValues[v], taps(v), acc);
        return acc.sum();
    }
    float push(Vec4 block)
    {
        static_assert(c_iBlocks == 1, "an 8x block is two vectors");
        return push(&block);
    }

    // Values 4v .. 4v + 3 steps back (0 = the newest of the last block),
    // the ones taps(v) weights.
    Vec4 values(int v) const { return m_vValues[v]; }

private:
    Vec4 m_vValues[Factor]; // the newest 4 x Factor values, newest first
};

} // namespace QZ::DSP
