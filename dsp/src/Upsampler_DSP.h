// Catmull-Rom interpolation to 4 or 8 times the input rate. Keeps the last
// four inputs (newest in lane 0) and gives the oversampled points between the
// inputs two back and one back: the stream runs one input sample late.
//
// Per input sample: push(x), then either
//  - at(row) for one point at a time (row factor - 1 first: 1/factor of the
//    way from the input two back; row 0 last: the previous input itself), or
//  - points(out) for all of them at once: out[b] lane l is at(4b + l), so the
//    newest point is lane 0 of out[0] and the oldest lane 3 of the last vector.
// Both give the same bits.
#pragma once

#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <xmmintrin.h>

namespace QZ::DSP {

namespace DETAIL {
template <int Factor>
struct tUpRows {
    alignas(16) float w[Factor][4]; // w[row][back]
    alignas(16) float c[4][Factor]; // c[back][row]: the rows transposed
};
template <int Factor>
constexpr tUpRows<Factor> makeUpRows()
{
    tUpRows<Factor> t{};
    for (int r = 0; r < Factor; ++r)
        for (int j = 0; j < 4; ++j)
            t.w[r][j] = t.c[j][r] = CatmullRom::upWeight(Factor, r, j);
    return t;
}
template <int Factor>
inline constexpr tUpRows<Factor> c_upRows = makeUpRows<Factor>();
} // namespace DETAIL

template <int Factor>
class Upsampler {
    static_assert(Factor == 4 || Factor == 8, "4x or 8x");

public:
    static constexpr int c_iFactor = Factor;
    static constexpr int c_iBlocks = Factor / 4; // vectors filled by points()

    // Row r as a vector (lane j weights the input j back).
    static Vec4 row(int r) { return Vec4::load(DETAIL::c_upRows<Factor>.w[r]); }

    void clear() { m_vHistory = Vec4::zero(); }

    // x becomes the newest input; the oldest is dropped.
    void push(float x)
    {
        const __m128 h = m_vHistory.get();
        m_vHistory = _mm_move_ss(_mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(x));
    }

    // The point of row r: dot product of the history with row r.
    float at(int r) const { return (m_vHistory * row(r)).sum(); }

    // All points; out holds c_iBlocks vectors.
    void points(Vec4* out) const
    {
        const __m128 h = m_vHistory.get();
        const Vec4 h0 = _mm_shuffle_ps(h, h, _MM_SHUFFLE(0, 0, 0, 0));
        const Vec4 h1 = _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1));
        const Vec4 h2 = _mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 2, 2, 2));
        const Vec4 h3 = _mm_shuffle_ps(h, h, _MM_SHUFFLE(3, 3, 3, 3));
        for (int b = 0; b < c_iBlocks; ++b) {
            // Added in the order Vec4::sum adds a row's products.
            out[b] = (h0 * column(0, b) + h2 * column(2, b)) + (h1 * column(1, b) + h3 * column(3, b));
        }
    }

    Vec4 history() const { return m_vHistory; }

private:
    // Weights of the input `back` samples back for rows 4b .. 4b + 3.
    static Vec4 column(int back, int b) { return Vec4::load(&DETAIL::c_upRows<Factor>.c[back][4 * b]); }

    Vec4 m_vHistory; // inputs 0, 1, 2, 3 samples back
};

} // namespace QZ::DSP
