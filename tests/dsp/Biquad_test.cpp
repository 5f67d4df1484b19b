/*
 * Checks the biquad step functions against independent references. Sections designed in double
 * precision are run in float, and their measured tone gain is compared with the analytic
 * magnitude, their impulse response with the plain difference equation. The scalar, unit and
 * four-lane forms must then agree bit for bit, and the root mapping must match complex arithmetic.
 * The step functions take a1 and a2 negated, while the magnitude function takes them as designed,
 * so the sign has to be flipped at each step call.
 */
#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/Vec4_DSP.h"
#include "dsp/ToneGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace Biquad_test {

using namespace QZ::DSP;

namespace {

// Coefficients already divided by a0, with the feedback terms subtracted: y = b0 x + b1 x1 + b2 x2
// - a1 y1 - a2 y2.
struct Section {
    double b0, b1, b2, a1, a2;
};

// Low-pass and peaking sections of the usual bilinear designs.
Section lowPass(double f0, double q, double fs)
{
    const double w = 2.0 * M_PI * f0 / fs;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double c = std::cos(w);
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}
Section peak(double f0, double q, double gainDb, double fs)
{
    // The divisor is 40, not 20, because a enters twice: it multiplies alpha above and divides it
    // below, so the centre gain is a squared. For 12 dB, a is about 1.995 and the centre gain
    // about 3.98.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * M_PI * f0 / fs;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;
    const double c = std::cos(w);
    return {(1.0 + alpha * a) / a0, -2.0 * c / a0, (1.0 - alpha * a) / a0, -2.0 * c / a0, (1.0 - alpha / a) / a0};
}

// Steady gain of the section (float coefficients) for a sine at w.
double measuredGain(const Section& s, double w)
{
    // The filter state lives outside the lambda and is captured by reference, so it carries over
    // from one sample to the next.
    float s1 = 0.0f, s2 = 0.0f;
    return korvane_test::toneGain(
        [&](float x) {
            return Biquad::step(x, s1, s2, float(s.b0), float(s.b1), float(s.b2), float(-s.a1), float(-s.a2));
        },
        w);
}

} // namespace

TEST(Biquad, ResponseMatchesTheAnalyticMagnitude)
{
    const double fs = 48000.0;
    const Section sections[] = {lowPass(1000.0, 0.707, fs), lowPass(8000.0, 4.0, fs), peak(2000.0, 1.4, 12.0, fs),
                                peak(300.0, 0.7, -15.0, fs)};
    for (const Section& s : sections)
        for (double f : {50.0, 300.0, 1000.0, 2000.0, 7900.0, 15000.0}) {
            const double w = 2.0 * M_PI * f / fs;
            const double expected = Biquad::magnitude(s.b0, s.b1, s.b2, s.a1, s.a2, w);
            // The absolute part of the tolerance matters deep in a stop band, where a purely
            // relative one would ask more than float arithmetic gives.
            EXPECT_NEAR(measuredGain(s, w), expected, 2e-3 * expected + 1e-5) << f;
        }
    // The analytic magnitude itself: DC gain of a low-pass is 1, the peak's
    // centre gain is its boost.
    const Section lp = lowPass(1000.0, 0.707, fs);
    EXPECT_NEAR(Biquad::magnitude(lp.b0, lp.b1, lp.b2, lp.a1, lp.a2, 0.0), 1.0, 1e-12);
    const Section pk = peak(2000.0, 1.4, 12.0, fs);
    EXPECT_NEAR(Biquad::magnitude(pk.b0, pk.b1, pk.b2, pk.a1, pk.a2, 2.0 * M_PI * 2000.0 / fs),
                std::pow(10.0, 12.0 / 20.0), 1e-9);
}

TEST(Biquad, ImpulseResponseFollowsTheDifferenceEquation)
{
    const Section s = peak(1500.0, 2.0, 9.0, 44100.0);
    float s1 = 0.0f, s2 = 0.0f;
    // The reference keeps past inputs and outputs in double, whereas the step under test keeps
    // only two float state values; agreement shows that both realise the same filter.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < 200; ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        const double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
        const float got = Biquad::step(float(x), s1, s2, float(s.b0), float(s.b1), float(s.b2), float(-s.a1),
                                       float(-s.a2));
        ASSERT_NEAR(got, y, 1e-5) << n;
        // The order matters: each older value is overwritten before its source changes.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
    }
}

TEST(Biquad, UnitFormAndVectorLanesGiveTheSameBits)
{
    // Lanes run four different sections; each lane equals the scalar form,
    // and with b0 = 1 the unit form equals the full one.
    const Section s[4] = {lowPass(500.0, 0.7, 44100.0), lowPass(5000.0, 2.0, 44100.0), peak(900.0, 1.0, 6.0, 44100.0),
                          peak(9000.0, 3.0, -9.0, 44100.0)};
    // Gathers one coefficient of all four sections into a vector, by member pointer; a sign of -1
    // gives the negated form the step functions expect.
    auto lanes = [&](double Section::*m, double sign) {
        return Vec4(float(sign * (s[0].*m)), float(sign * (s[1].*m)), float(sign * (s[2].*m)),
                    float(sign * (s[3].*m)));
    };
    // The sections' own b0 is left out, since the unit form takes it as 1. The filters run here
    // are therefore not the designed ones, which does not matter when only the forms are compared
    // with each other.
    const Vec4 b1 = lanes(&Section::b1, 1.0), b2 = lanes(&Section::b2, 1.0);
    const Vec4 na1 = lanes(&Section::a1, -1.0), na2 = lanes(&Section::a2, -1.0);
    Vec4 v1, v2;
    // Every form has its own state, so a difference in one cannot be hidden by another's values.
    float s1[4] = {}, s2[4] = {};
    float u1[4] = {}, u2[4] = {};
    for (int n = 0; n < 300; ++n) {
        // The extra 1 at n = 5 adds a broadband click to the sine, exciting all four sections well
        // away from the sine's frequency.
        const float x = static_cast<float>(std::sin(0.3 * n) + (n == 5 ? 1.0 : 0.0));
        const Vec4 y = Biquad::stepUnit(Vec4(x), v1, v2, b1, b2, na1, na2);
        for (int l = 0; l < 4; ++l) {
            const float ys = Biquad::stepUnit(x, s1[l], s2[l], b1.lane(l), b2.lane(l), na1.lane(l), na2.lane(l));
            const float yf = Biquad::step(x, u1[l], u2[l], 1.0f, b1.lane(l), b2.lane(l), na1.lane(l), na2.lane(l));
            ASSERT_EQ(y.lane(l), ys) << n << " " << l;
            ASSERT_EQ(yf, ys) << n << " " << l;
        }
    }
}

TEST(Biquad, BilinearRootMapping)
{
    // The factor is 1 / pi, so c is about 15279. The root at -100 then maps to (15279 - 100) /
    // (15279 + 100), about 0.987.
    const float c = 48000.0f * 0.318309873f;
    struct Root {
        float re, im;
    };
    for (Root r : {Root{-100.0f, 0.0f}, Root{-349.23f, 0.0f}, Root{-80.0f, 900.0f}, Root{-2000.0f, -5000.0f}}) {
        float re = 0.0f, im = 0.0f;
        Biquad::bilinearRoot(c, r.re, r.im, re, im);
        const std::complex<double> s(r.re, r.im);
        const std::complex<double> z = (double(c) + s) / (double(c) - s);
        EXPECT_NEAR(re, z.real(), 1e-6) << r.re << " " << r.im;
        EXPECT_NEAR(im, z.imag(), 1e-6) << r.re << " " << r.im;
        // A stable s-plane root lands inside the unit circle.
        EXPECT_LT(std::hypot(re, im), 1.0f);
    }
}

}  // namespace Biquad_test
