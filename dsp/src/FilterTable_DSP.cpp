/*
 * Converts a pitch and a resonance into the coefficients F and d of a two-pole filter. One
 * function turns the pitch into a column and a fraction, another turns the resonance into a row
 * offset and a fraction, and calcNotchFiltCoeffs blends the four surrounding entries of both
 * tables. The two positions are independent, so either can be recomputed while the other is kept.
 * Nothing is stored between calls: results go out through the reference parameters and the tables
 * are constant.
 */
#include "dsp/src/FilterTable_DSP.h"

#include "dsp/src/ExpTable_DSP.h"

namespace QZ::DSP {

// clang-format off
const float c_arrFilter_F[121] = {
    0, 0.28179f, 0.50392f, 0.67389f, 0.79907f, 0.88669f, 0.94379f, 0.97723f, 0.99363f, 0.99928f, 1,
    0, 0.26786f, 0.48407f, 0.65359f, 0.78162f, 0.87363f, 0.93532f, 0.97267f, 0.99182f, 0.99893f, 1,
    0, 0.26856f, 0.48734f, 0.65972f, 0.78975f, 0.88224f, 0.94279f, 0.97777f, 0.99423f, 0.99942f, 1,
    0, 0.27649f, 0.50324f, 0.68189f, 0.81531f, 0.90772f, 0.96477f, 0.99359f, 1.00275f, 1.00181f, 1,
    0, 0.28623f, 0.52349f, 0.71124f, 0.85073f, 0.94503f, 0.9993f,  1.02091f, 1.01969f, 1.0079f,  1,
    0, 0.29479f, 0.54314f, 0.74218f, 0.89103f, 0.99094f, 1.04567f, 1.06171f, 1.0489f,  1.02123f, 1,
    0, 0.30096f, 0.56004f, 0.77212f, 0.93399f, 1.04458f, 1.10525f, 1.12022f, 1.09724f, 1.04906f, 1,
    0, 0.30477f, 0.57404f, 0.80089f, 0.97993f, 1.10753f, 1.18205f, 1.20407f, 1.17679f, 1.10642f, 1,
    0, 0.30704f, 0.58651f, 0.83036f, 1.03154f, 1.18417f, 1.28356f, 1.32609f, 1.30851f, 1.22458f, 1,
    0, 0.30915f, 0.6f,     0.86424f, 1.09408f, 1.28234f, 1.42234f, 1.50739f, 1.52901f, 1.46875f, 1,
    0, 0.31287f, 0.61803f, 0.90798f, 1.17557f, 1.41421f, 1.61803f, 1.78201f, 1.90211f, 1.97538f, 1,
};

// The last column is 1 in every row of both tables, so at the reference frequency the resonance
// has no effect. The last row is 0 up to that column: at resonance 1 and column position 9.5, d is
// 0.5 * 0 + 0.5 * 1 = 0.5.
const float c_arrFilter_d[121] = {
    2,        1.71821f, 1.49608f, 1.32611f, 1.20093f, 1.11331f, 1.05621f, 1.02277f, 1.00637f, 1.00072f, 1,
    1.91498f, 1.67581f, 1.48093f, 1.32643f, 1.20819f, 1.12193f, 1.06314f, 1.02696f, 1.00814f, 1.00107f, 1,
    1.70715f, 1.531f,   1.38353f, 1.26343f, 1.16909f, 1.0987f,  1.05009f, 1.02033f, 1.0055f,  1.00057f, 1,
    1.45825f, 1.34133f, 1.24241f, 1.16103f, 1.09683f, 1.04942f, 1.0181f,  1.0014f,  0.99642f, 0.99816f, 1,
    1.21543f, 1.14522f, 1.0866f,  1.03954f, 1.00412f, 0.9806f,  0.96907f, 0.96905f, 0.97842f, 0.99199f, 1,
    0.99227f, 0.95591f, 0.9278f,  0.90798f, 0.8968f,  0.89479f, 0.90257f, 0.92044f, 0.94731f, 0.9785f,  1,
    0.78587f, 0.77299f, 0.76648f, 0.76669f, 0.77413f, 0.78964f, 0.81432f, 0.84938f, 0.89542f, 0.95031f, 1,
    0.58928f, 0.59101f, 0.59814f, 0.61116f, 0.63087f, 0.65844f, 0.69558f, 0.74466f, 0.80887f, 0.89204f, 1,
    0.39527f, 0.40389f, 0.41692f, 0.43503f, 0.45924f, 0.49105f, 0.53275f, 0.588f,   0.6631f,  0.77138f, 1,
    0.1992f,  0.2072f,  0.21803f, 0.23231f, 0.25094f, 0.27533f, 0.30773f, 0.35206f, 0.41611f, 0.52063f, 1,
    0,        0,        0,        0,        0,        0,        0,        0,        0,        0,        1,
};
// clang-format on

namespace {

// The largest column and row offset whose right and lower neighbours still lie
// in the table: k + 12 <= 120.
constexpr int32_t kLastColumn = 9;
constexpr int32_t kLastRowOffset = 99;

float clampFraction(float f)
{
    if (!(f > 0.0f)) // also NaN
        return 0.0f;
    return f < 1.0f ? f : 1.0f;
}

} // namespace

void FilterTable::getNotchFiltPitchCoeffs(float pitch, int32_t& column, float& columnFraction, float scale)
{
    // Note 129 is 14080 Hz; with scale 2 / 44100 that makes f about 0.6385 and c about 6.385, so
    // column 6 with fraction 0.385.
    const float f = ExpTable::getFreqFromPitch(pitch) * scale;
    const float c = 10.0f * f;
    if (!(c >= 0.0f)) { // negative scale or NaN: the first column
        column = 0;
        columnFraction = 0.0f;
        return;
    }
    // Column 10 has no right neighbour in its own row, so the end is expressed as column 9 with
    // its full weight on the right. The early return also keeps huge values away from the integer
    // conversion below.
    if (!(c < 10.0f)) { // at or beyond the reference frequency (also +inf)
        column = kLastColumn;
        columnFraction = 1.0f;
        return;
    }
    column = static_cast<int32_t>(c); // toward zero, 0..9
    columnFraction = c - static_cast<float>(column);
}

void FilterTable::getNotchFiltResCoeffs(float resonance, int32_t& rowOffset, float& rowFraction)
{
    const float t = 10.0f * resonance;
    if (!(t >= 0.0f)) { // below 0 or NaN: the first row
        rowOffset = 0;
        rowFraction = 0.0f;
        return;
    }
    if (!(t < 10.0f)) {
        rowOffset = kLastRowOffset;
        rowFraction = 1.0f;
        return;
    }
    // A resonance of 0.73 gives t = 7.3: row 7, offset 77, fraction 0.3.
    const int32_t r = static_cast<int32_t>(t);
    rowOffset = 11 * r;
    rowFraction = t - static_cast<float>(r);
}

void FilterTable::calcNotchFiltCoeffs(int32_t column, float cf, int32_t rowOffset, float rf, float& F, float& d)
{
    if (column < 0)
        column = 0;
    else if (column > kLastColumn)
        column = kLastColumn;
    // The clamp bounds the offset but does not round it: callers must pass a multiple of 11, or
    // the blend mixes columns of different rows.
    if (rowOffset < 0)
        rowOffset = 0;
    else if (rowOffset > kLastRowOffset)
        rowOffset = kLastRowOffset;
    cf = clampFraction(cf);
    rf = clampFraction(rf);

    const int32_t k = column + rowOffset;
    // The four weights are non-negative and add up to 1, so the result stays between the smallest
    // and largest entry read. For column 6, cf 0.5, row offset 77 and rf 0, F is the mean of
    // 1.18205 and 1.20407, 1.19306.
    const float w00 = (1.0f - rf) * (1.0f - cf);
    const float w01 = (1.0f - rf) * cf;
    const float w10 = rf * (1.0f - cf);
    const float w11 = rf * cf;
    F = w00 * c_arrFilter_F[k] + w01 * c_arrFilter_F[k + 1] + w10 * c_arrFilter_F[k + 11] + w11 * c_arrFilter_F[k + 12];
    d = w00 * c_arrFilter_d[k] + w01 * c_arrFilter_d[k + 1] + w10 * c_arrFilter_d[k + 11] + w11 * c_arrFilter_d[k + 12];
}

} // namespace QZ::DSP
