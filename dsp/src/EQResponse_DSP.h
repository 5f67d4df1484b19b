// What the three equaliser kernels share for their response curves: the
// analog second-order sections whose product a curve shows, the pair of
// roots of a peaking section, and the pixel rule of the curve controls.
//
// A curve has one value per pixel column: the response's height in pixels
// above the control's bottom edge, at most height - 1, or -1 (all bits set)
// where it lies below the bottom. It is computed from the analog prototype
// (no warping, no volume) at two points per column on a logarithmic axis from
// 20 Hz (note 15.4868) over 119.58943 semitones (to 20 kHz); a column shows
// the higher of its two points. Roots and responses are computed in double
// precision, so that the kernels' designs built on them round only once, to
// the single-precision coefficients. The curve is not for the audio thread:
// the curve controls call it from the user interface.
#pragma once

#include <complex>
#include <cstdint>

namespace QZ::DSP {

// One second-order analog section (s - z0)(s - z1) / ((s - p0)(s - p1)).
struct tAnalogSection {
    std::complex<double> pole[2];
    std::complex<double> zero[2];

    std::complex<double> at(std::complex<double> s) const
    {
        return ((s - zero[0]) * (s - zero[1])) / ((s - pole[0]) * (s - pole[1]));
    }
};

class EQResponse {
public:
    static constexpr float kLowestNote = 15.4868f; // 20 Hz
    static constexpr float kNoteSpan = 119.58943f; // 20 Hz .. 20 kHz
    static constexpr float kTwoPi = 6.2831855f;
    // Rows per natural-log unit of magnitude for a curve whose height spans
    // +-20 dB: 20 / (40 ln 10).
    static constexpr double kRowsPerLnAt20dB = 0.2171472311;

    // The roots -d +- sqrt(d^2 - w0^2) of s^2 + 2 d s + w0^2, written with the
    // complex square root r = sqrt(w0^2 - d^2) as (-d - Im r) + j Re r and
    // (Im r - d) - j Re r: a conjugate pair while d < w0, two real roots above.
    static void rootPair(double damping, double w0Squared, std::complex<double>& first, std::complex<double>& second);

    // Fills out[0 .. width - 1]: magnitude(w) is the response's magnitude
    // (double) at w radians per second; unitsPerLn turns its natural log into fractions of
    // the height around the middle (kRowsPerLnAt20dB for +-20 dB).
    template <class Magnitude>
    static void fillCurve(unsigned* out, unsigned width, unsigned height, double unitsPerLn, Magnitude magnitude)
    {
        const unsigned points = 2 * width;
        const float step = kNoteSpan / static_cast<float>(points);
        int64_t pending = 0;
        for (unsigned i = 0; i < points; ++i) {
            const double w = kTwoPi * frequencyOfNote(kLowestNote + static_cast<float>(i) * step);
            const int64_t v = row(magnitude(w), unitsPerLn, height);
            if ((i & 1) == 0)
                pending = v;
            else
                out[i / 2] = column(pending > v ? pending : v, height);
        }
    }

private:
    static float frequencyOfNote(float note);
    // truncate((ln m x unitsPerLn + 0.5) x height), with 1e-7 for a magnitude
    // of exactly 0; kept inside +-2^31 so that broken values stay countable.
    static int64_t row(double magnitude, double unitsPerLn, unsigned height);
    // -1 below the bottom, else at most height - 1.
    static unsigned column(int64_t row, unsigned height);
};

} // namespace QZ::DSP
