/*
 * Maps filter roots from the s-plane to the z-plane and evaluates a section's response; both
 * precisions of the mapping share one template and so one formula.
 */
#include "dsp/src/Biquad_DSP.h"

#include <complex>

namespace QZ::DSP {

namespace {

template <class T>
void bilinearOf(T c, T re, T im, T& outRe, T& outIm)
{
    const T d = c - re;
    // Zero only for a real root at re = c. With c = 1, re = -1, im = 0 it is 4, and the root lands
    // on 0.
    const T denominator = d * d + im * im;
    outRe = (c * c - re * re - im * im) / denominator;
    outIm = T(2) * c * im / denominator;
}

} // namespace

void Biquad::bilinearRoot(float c, float re, float im, float& outRe, float& outIm)
{
    bilinearOf(c, re, im, outRe, outIm);
}

void Biquad::bilinearRoot(double c, double re, double im, double& outRe, double& outIm)
{
    bilinearOf(c, re, im, outRe, outIm);
}

double Biquad::magnitude(double b0, double b1, double b2, double a1, double a2, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

} // namespace QZ::DSP
