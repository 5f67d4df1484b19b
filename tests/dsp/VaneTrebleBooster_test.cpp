/*
 * Checks a high-pass, gain and low-pass chain against its formula, where the low-pass also adds
 * one sample of delay. The first test reads the ramp targets that the two knobs set. The other two
 * take those targets as given and run tones through the kernel, so they judge the filter structure
 * apart from the knob laws. Each kernel comes from settled(), which plays silence before anything
 * is read.
 */
#include "dsp/src/VaneTrebleBooster_DSP.h"

#include "DriveKernelTestSupport.h"
#include "ToneGain.h"

#include <gtest/gtest.h>

#include <complex>

namespace VaneTrebleBooster_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

std::unique_ptr<VaneTrebleBooster> settled(float boost, float bright, float rate = 44100.0f)
{
    auto k = newDrive<VaneTrebleBooster>(rate);
    k->setParamBoost(boost);
    k->setParamBright(bright);
    // The silence gives the ramp time to reach its targets, so that later measurements see
    // constant coefficients.
    runMono(*k, silence(2048));
    return k;
}

// The one-pole pair: gain x (1 - z^-1) / (1 - (1 - cH) z^-1) x cL z^-1 / (1 - (1 - cL) z^-1).
double pairMagnitude(double gain, double cH, double cL, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    return gain * std::abs((1.0 - z1) / (1.0 - (1.0 - cH) * z1)) * std::abs(cL * z1 / (1.0 - (1.0 - cL) * z1));
}

} // namespace

TEST(VaneTrebleBooster, BoostAndBrightSetCornersAndGain)
{
    // Over each half of the travel the gain grows tenfold, the high-pass corner rises 40 semitones
    // and the low-pass corner 25: 830.61 x 2^(25/12) = 3520.
    const struct {
        float x;
        double highPass, gain, lowPass;
    } cases[] = {{0.0f, 25.96, 1.0, 830.61}, {0.5f, 261.63, 10.0, 3520.0}, {1.0f, 2637.02, 100.0, 14917.24}};
    for (const auto& c : cases) {
        // At 96 kHz the low-pass coefficient, 2 pi f / rate, is still 0.976 at 14917.24 Hz. At
        // 44.1 kHz it would reach its limit of 1 and no longer tell the corner.
        auto k = settled(c.x, c.x, 96000.0f);
        EXPECT_NEAR(cornerOf(k->ramp().target(4), 96000.0), c.highPass, 1e-3 * c.highPass) << c.x;
        EXPECT_EQ(k->ramp().target(5), k->ramp().target(4));
        EXPECT_NEAR(k->ramp().target(2), c.gain, 1e-3 * c.gain) << c.x;
        EXPECT_EQ(k->ramp().target(3), k->ramp().target(2));
        EXPECT_NEAR(cornerOf(k->ramp().target(6), 96000.0), c.lowPass, 1e-3 * c.lowPass) << c.x;
        EXPECT_EQ(k->ramp().target(7), k->ramp().target(6));
    }
    // From about 7019 Hz at 44.1 kHz the low-pass is held open.
    EXPECT_EQ(settled(0.5f, 1.0f)->ramp().target(6), 1.0f);
}

TEST(VaneTrebleBooster, MagnitudeIsThatOfTheOnePolePair)
{
    auto k = settled(0.5f, 0.5f);
    const double cH = k->ramp().target(4);
    const double cL = k->ramp().target(6);
    const double gain = k->ramp().target(2);
    for (double hz : {60.0, 261.63, 1000.0, 3520.0, 9000.0}) {
        const double w = 2.0 * M_PI * hz / 44100.0;
        const double measured = toneGain(
            [&](float x) {
                float l = 0.0f, r = 0.0f;
                k->processSample(x, 0.0f, l, r);
                return l;
            },
            w);
        EXPECT_NEAR(measured, pairMagnitude(gain, cH, cL, w), 2e-3 * measured) << hz;
    }
}

// Boost 0 and Bright 1: unity gain, a 25.96 Hz high-pass, the low-pass held
// open, so the output is the high-passed input one sample late.
TEST(VaneTrebleBooster, OpenLowPassDelaysTheHighPassByOneSample)
{
    auto k = settled(0.0f, 1.0f);
    const float c = k->ramp().target(4);
    const auto x = sine(200.0f, 0.5f, 44100.0f, 1000);
    const auto out = runDrive(*k, x, silence(1000));
    float state = 0.0f;
    float previous = 0.0f;
    // The comparison comes before the update, so output i is held against high-pass value i - 1,
    // and output 0 against 0. The state tracks the input as a low-pass, and what it leaves over is
    // the high-pass.
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(out.left[i], previous, 1e-6f) << i;
        previous = x[i] - state;
        state += c * previous;
    }
    EXPECT_EQ(out.right, silence(1000));
}

}  // namespace VaneTrebleBooster_test
