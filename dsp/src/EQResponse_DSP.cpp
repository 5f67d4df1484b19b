/*
 * Solves a section's quadratic for its two roots and turns a response magnitude into a pixel row,
 * which stays a wide signed integer until column() limits it to the control's height.
 */
#include "dsp/src/EQResponse_DSP.h"

#include "dsp/src/ExpTable_DSP.h"

#include <cmath>

namespace QZ::DSP {

void EQResponse::rootPair(double damping, double w0Squared, std::complex<double>& first, std::complex<double>& second)
{
    // With damping 5 and w0Squared 16, r is 3j and the roots come out as -8 and -2.
    const std::complex<double> r = std::sqrt(std::complex<double>(w0Squared - damping * damping, 0.0));
    first = std::complex<double>(-damping - r.imag(), r.real());
    second = std::complex<double>(r.imag() - damping, -r.real());
}

float EQResponse::frequencyOfNote(float note)
{
    return ExpTable::getFreqFromPitch(note);
}

int64_t EQResponse::row(double magnitude, double unitsPerLn, unsigned height)
{
    constexpr double kLimit = 2147483648.0;
    const double m = magnitude == 0.0 ? 1e-7 : magnitude;
    const double y = (std::log(m) * unitsPerLn + 0.5) * static_cast<double>(height);
    if (!(y > -kLimit)) // far below, or NaN
        return -static_cast<int64_t>(kLimit);
    // The cast truncates toward zero, so y = -0.4 still lands in row 0 instead of below the
    // bottom.
    return static_cast<int64_t>(y < kLimit ? y : kLimit);
}

unsigned EQResponse::column(int64_t row, unsigned height)
{
    if (row < 0)
        return static_cast<unsigned>(-1);
    const int64_t top = height > 0 ? static_cast<int64_t>(height) - 1 : 0;
    return static_cast<unsigned>(row < top ? row : top);
}

} // namespace QZ::DSP
