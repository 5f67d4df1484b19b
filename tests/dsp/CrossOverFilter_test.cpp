#include "dsp/src/CrossOverFilter_DSP.h"
#include "dsp/src/StateVariable_DSP.h"
#include "dsp/ToneGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace CrossOverFilter_test {

using namespace QZ::DSP;

namespace {

CrossOverFilter crossoverAt(float rate, float v)
{
    CrossOverFilter filter;
    filter.init();
    filter.setSampleRate(rate);
    filter.setCoefficient(filter.coefficientFor(v));
    return filter;
}

// Runs one sample through both channels; returns the chosen output.
float crossoverStep(CrossOverFilter& filter, float x, int output)
{
    float in[2] = {x, -x};
    float out[4];
    float* inputs[2] = {&in[0], &in[1]};
    float* outputs[4] = {&out[0], &out[1], &out[2], &out[3]};
    filter.processBuffer(inputs, outputs, 1);
    return out[output];
}

} // namespace

TEST(CrossOverFilter, FrequenciesAndCoefficients)
{
    EXPECT_NEAR(CrossOverFilter::frequencyFor(0.0f), 80.0f, 0.1f);
    EXPECT_NEAR(CrossOverFilter::frequencyFor(0.5f), 800.0f, 1.0f);
    EXPECT_NEAR(CrossOverFilter::frequencyFor(1.0f), 8000.0f, 10.0f);
    // The top is held at the limit at 44.1 kHz and is free at 96 kHz.
    EXPECT_EQ(crossoverAt(44100.0f, 1.0f).getCoefficient(), StateVariable::c_fMaxCoeff);
    EXPECT_NEAR(crossoverAt(96000.0f, 1.0f).getCoefficient(), 0.5236f, 1e-3f);
    EXPECT_NEAR(crossoverAt(48000.0f, 0.5f).getCoefficient(), 800.0f * 6.283f / 48000.0f, 2e-4f);
    // Before anything sets it the coefficient is 0: all high band.
    CrossOverFilter fresh;
    fresh.init();
    EXPECT_EQ(fresh.getCoefficient(), 0.0f);
    EXPECT_EQ(crossoverStep(fresh, 0.5f, 2), 0.5f);
    EXPECT_EQ(crossoverStep(fresh, 0.5f, 0), 0.0f);
}

TEST(CrossOverFilter, TheBandsAddUpToTheInput)
{
    CrossOverFilter filter = crossoverAt(44100.0f, 0.3f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> in[2];
    for (auto& channel : in)
        for (int i = 0; i < 128; ++i)
            channel.push_back(noise(random));
    std::vector<float> out[4] = {std::vector<float>(128), std::vector<float>(128), std::vector<float>(128),
                                 std::vector<float>(128)};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    filter.processBuffer(inputs, outputs, 128);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR(out[ch][i] + out[ch + 2][i], in[ch][i], 1e-6f) << ch << " " << i;
}

TEST(CrossOverFilter, LowsGoLowAndHighsGoHigh)
{
    const double kTwoPi = 2.0 * M_PI;
    struct Case {
        double hertz;
        int output;
        double low, high; // the expected range of the band's gain
    };
    // Crossover at 800 Hz, 44.1 kHz, three octaves either side: each band
    // keeps its own range; the low band falls 12 dB per octave above the
    // crossover, the high band (input minus low band, so it keeps the
    // band-pass part) 6 dB per octave below it.
    for (const Case& c : {Case{100.0, 0, 0.98, 1.03}, Case{6400.0, 2, 0.98, 1.05}, Case{6400.0, 0, 0.0, 0.03},
                          Case{100.0, 2, 0.0, 0.15}}) {
        CrossOverFilter filter = crossoverAt(44100.0f, 0.5f);
        const double gain = korvane_test::toneGain([&](float x) { return crossoverStep(filter, x, c.output); },
                                                   kTwoPi * c.hertz / 44100.0);
        EXPECT_GT(gain, c.low) << c.hertz << " output " << c.output;
        EXPECT_LT(gain, c.high) << c.hertz << " output " << c.output;
    }
}

TEST(CrossOverFilter, DCSettlesInTheLowBandAndResumeClears)
{
    CrossOverFilter filter = crossoverAt(44100.0f, 0.0f);
    float low = 0.0f, high = 1.0f;
    for (int i = 0; i < 44100; ++i) {
        low = crossoverStep(filter, 0.5f, 0);
    }
    high = crossoverStep(filter, 0.5f, 2);
    EXPECT_NEAR(low, 0.5f, 1e-4f);
    EXPECT_NEAR(high, 0.0f, 1e-4f);
    filter.resume();
    EXPECT_EQ(crossoverStep(filter, 0.0f, 0), 0.0f);
}

TEST(CrossOverFilter, StaysBoundedAtTheLimitAndReadsBrokenSamplesAsSilence)
{
    CrossOverFilter filter = crossoverAt(22050.0f, 1.0f);
    ASSERT_EQ(filter.getCoefficient(), StateVariable::c_fMaxCoeff);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    float peak = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float x = i % 1000 == 0 ? std::numeric_limits<float>::quiet_NaN() : noise(random);
        const float low = crossoverStep(filter, x, 0);
        ASSERT_TRUE(std::isfinite(low)) << i;
        peak = std::max(peak, std::fabs(low));
    }
    EXPECT_LT(peak, 10.0f);
}

}  // namespace CrossOverFilter_test
