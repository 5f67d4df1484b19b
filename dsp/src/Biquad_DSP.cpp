#include "dsp/src/Biquad_DSP.h"

#include <complex>

namespace QZ::DSP {

void Biquad::bilinearRoot(float c, float re, float im, float& outRe, float& outIm)
{
    const float d = c - re;
    const float denominator = d * d + im * im;
    outRe = (c * c - re * re - im * im) / denominator;
    outIm = 2.0f * c * im / denominator;
}

double Biquad::magnitude(double b0, double b1, double b2, double a1, double a2, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

} // namespace QZ::DSP
