// Frequency and damping coefficients of a resonant two-pole (notch) filter,
// by bilinear interpolation in two 11 x 11 tables: rows are the resonance in
// tenths, columns the normalised frequency in tenths of a reference frequency
// (half the sample rate for the rotary speaker).
#pragma once

#include <cstdint>

namespace QZ::DSP {

// Row by row: entry [11 * row + column].
extern const float c_arrFilter_F[121];
extern const float c_arrFilter_d[121];

class FilterTable {
public:
    // Column position of a pitch (note number): the frequency from the
    // exponential table times scale (2 / sample rate puts it in tenths of
    // half the sample rate). At or beyond the last column the result is
    // column 9, fraction 1; below the first (negative scale, NaN) column 0,
    // fraction 0.
    static void getNotchFiltPitchCoeffs(float pitch, int32_t& column, float& columnFraction, float scale);

    // Row position of a resonance in 0..1: rowOffset is 11 * row. Resonance 1
    // and above give the last row (99, 1); below 0 and NaN the first (0, 0).
    static void getNotchFiltResCoeffs(float resonance, int32_t& rowOffset, float& rowFraction);

    // Bilinear interpolation between the four entries around
    // (rowOffset + column). Positions and fractions from outside the two
    // functions above are clamped so that every read stays inside the tables.
    static void calcNotchFiltCoeffs(int32_t column, float columnFraction, int32_t rowOffset, float rowFraction,
                                    float& F, float& d);
};

} // namespace QZ::DSP
