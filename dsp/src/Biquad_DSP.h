// Second-order filter sections in transposed direct form II, float or
// four-lane vector, with the denominator stored negated (na1 = -a1,
// na2 = -a2) as the cabinet, equaliser and phaser kernels keep it:
//
//   y  = b0 x + s1
//   s1 = (na1 y + b1 x) + s2
//   s2 = na2 y + b2 x
//
// which is y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
// stepUnit is the same with b0 = 1 (the cabinet's sections and the shelving
// EQ, whose gain is applied outside). A kernel that keeps a1 and a2 with
// their own sign passes their negation: x - a y and x + (-a) y are the same
// number.
#pragma once

namespace QZ::DSP {

class Biquad {
public:
    template <class T>
    static T step(T x, T& s1, T& s2, T b0, T b1, T b2, T na1, T na2)
    {
        const T y = b0 * x + s1;
        s1 = (na1 * y + b1 * x) + s2;
        s2 = na2 * y + b2 * x;
        return y;
    }

    template <class T>
    static T stepUnit(T x, T& s1, T& s2, T b1, T b2, T na1, T na2)
    {
        const T y = x + s1;
        s1 = (na1 * y + b1 * x) + s2;
        s2 = na2 * y + b2 * x;
        return y;
    }

    // The bilinear transform of an s-plane root s = re + j im (in the same
    // unit as c, for example hertz with c = fs / pi): (c + s) / (c - s),
    // computed as (c^2 - re^2 - im^2) / ((c - re)^2 + im^2) and
    // 2 c im / ((c - re)^2 + im^2).
    static void bilinearRoot(float c, float re, float im, float& outRe, float& outIm);
    // The same in double precision, for designs that round only their
    // finished coefficients to float.
    static void bilinearRoot(double c, double re, double im, double& outRe, double& outIm);

    // |H(e^jw)| of the section (b0, b1, b2; denominator 1, a1, a2 with their
    // own sign) at w radians per sample, in double precision: for response
    // curves and checks, not for the audio thread.
    static double magnitude(double b0, double b1, double b2, double a1, double a2, double w);
};

} // namespace QZ::DSP
