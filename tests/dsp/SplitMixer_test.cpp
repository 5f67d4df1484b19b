/*
 * Checks how the mixer joins two stereo paths: the default gains, the glides after a change, the
 * handling of broken samples and the phase switch. Each run makes one control tick and then
 * processes a block of constant inputs, so a setter called between runs takes effect at the start
 * of the next. With path A at 1 and path B at 0, the output is path A's gain itself, which lets
 * the glide be read sample by sample.
 */
#include "dsp/src/SplitMixer_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace SplitMixer_test {

using namespace QZ::DSP;

namespace {

// One control period: the tick, then `frames` frames of constant path ends.
struct MixerPeriod {
    MixerPeriod(float aLeft, float aRight, float bLeft, float bRight)
        : pathALeft(aLeft), pathARight(aRight), pathBLeft(bLeft), pathBRight(bRight)
    {
    }

    // Held constant through a run; one object can be run repeatedly, even on different mixers.
    float pathALeft, pathARight, pathBLeft, pathBRight;

    // Output of the latest run; each run overwrites it, so a value needed later must be copied out
    // first.
    std::vector<float> left;
    std::vector<float> right;

    void run(SplitMixer& mixer, int frames)
    {
        // The mixer takes path B on inputs 0 and 1 and path A on 2 and 3, while its gain lanes
        // have A first: 0 and 1 for A, 2 and 3 for B.
        std::vector<float> in[4] = {std::vector<float>(frames, pathBLeft), std::vector<float>(frames, pathBRight),
                                    std::vector<float>(frames, pathALeft), std::vector<float>(frames, pathARight)};
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        float* outputs[2] = {left.data(), right.data()};
        // The tick must precede the audio, or the block would still use the gains from before the
        // last setter.
        mixer.onControlRate();
        mixer.processBuffer(inputs, outputs, frames);
    }
};

// The scale sets the default gain per path: 0.5 for two copies of one signal, 1 for two bands that
// add up to the whole.
SplitMixer readyMixer(float scale, float rate = 44100.0f)
{
    SplitMixer mixer;
    mixer.init(scale);
    mixer.setSampleRate(rate, 128);
    return mixer;
}

} // namespace

TEST(SplitMixer, TheDefaultsAverageTwoCopiesAndSumTwoBands)
{
    SplitMixer copies = readyMixer(SplitMixer::kCopiesScale);
    MixerPeriod p{0.5f, -0.25f, 0.1f, 0.3f};
    p.run(copies, 128);
    EXPECT_FLOAT_EQ(p.left[0], (0.5f + 0.1f) / 2.0f); // no glide after init
    EXPECT_FLOAT_EQ(p.right[127], (-0.25f + 0.3f) / 2.0f);

    SplitMixer bands = readyMixer(SplitMixer::kBandsScale);
    p.run(bands, 128);
    EXPECT_FLOAT_EQ(p.left[0], 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(p.right[127], -0.25f + 0.3f);
}

TEST(SplitMixer, RampLengthsAndGuardAtLowRates)
{
    struct Case {
        float rate;
        int periods;
    };
    // 0.02 s x rate / 128 rounded; 1 kHz would round to 0 periods.
    for (const Case& c : {Case{44100.0f, 7}, Case{48000.0f, 8}, Case{96000.0f, 15}, Case{1000.0f, 1}}) {
        // At 1 kHz, 20 ms is only 20 samples, 0.16 of a period; the length is held at 1, so the
        // glide has a period to run in.
        SplitMixer mixer = readyMixer(SplitMixer::kCopiesScale, c.rate);
        EXPECT_EQ(mixer.rampLength(), c.periods) << c.rate;
        mixer.setMix(0.0f); // path A only: its gains glide from 0.5 to 1
        MixerPeriod p{1.0f, 1.0f, 0.0f, 0.0f};
        for (int k = 0; k < c.periods; ++k) {
            p.run(mixer, 128);
            // Still gliding inside the ramp, finite and rising.
            EXPECT_GT(p.left[127], p.left[0]) << c.rate << " period " << k;
        }
        // The added steps end close to 1; the tick of the next period puts the gain on the target
        // exactly.
        EXPECT_NEAR(p.left[127], 1.0f, 1e-4f) << c.rate;
        p.run(mixer, 128);
        EXPECT_EQ(p.left[0], 1.0f) << c.rate; // landed exactly
        EXPECT_EQ(mixer.currentGain(2), 0.0f);
    }
}

TEST(SplitMixer, TinyChangesSnapWithoutAGlide)
{
    SplitMixer mixer = readyMixer(SplitMixer::kCopiesScale);
    mixer.setPanA(0.5f + 1e-6f);
    MixerPeriod p{1.0f, 1.0f, 0.0f, 0.0f};
    p.run(mixer, 4);
    // After 4 frames a 7-period glide would hardly have begun, so equality means the tick set the
    // gain directly.
    EXPECT_EQ(mixer.currentGain(1), mixer.targetGain(1));
}

TEST(SplitMixer, ALaterChangeGlidesOnFromWhereTheFirstGot)
{
    SplitMixer mixer = readyMixer(SplitMixer::kCopiesScale);
    mixer.setMix(1.0f); // path B only
    MixerPeriod p{1.0f, 1.0f, 0.0f, 0.0f};
    p.run(mixer, 128);
    p.run(mixer, 128);
    // Path A's gain falls from 0.5 towards 0 and after two of seven periods is about 0.357. It is
    // copied here because the next run overwrites the output.
    const float reached = p.left[127];
    mixer.setMix(0.0f);
    p.run(mixer, 128);
    // A fresh seven-period glide starts from the gain reached: about 0.357 + 0.643 / 896 at the
    // first sample.
    EXPECT_NEAR(p.left[0], reached + (1.0f - reached) / (7 * 128), 1e-6f);
}

TEST(SplitMixer, BrokenSamplesReadAsSilence)
{
    SplitMixer mixer = readyMixer(SplitMixer::kCopiesScale);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MixerPeriod p{nan, std::numeric_limits<float>::infinity(), 0.5f, 0.5f};
    p.run(mixer, 16);
    // Path B alone gives 0.5 x 0.5 = 0.25; a NaN or infinity let into the sum would spoil this
    // side.
    EXPECT_FLOAT_EQ(p.left[15], 0.25f);
    EXPECT_FLOAT_EQ(p.right[15], 0.25f);
}

TEST(SplitMixer, DualMonoIsStoredOnly)
{
    SplitMixer mixer = readyMixer(SplitMixer::kCopiesScale);
    mixer.setDualMono(true);
    EXPECT_TRUE(mixer.isDualMono());
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(mixer.targetGain(lane), 0.5f);
    // Inverting the phase negates path B's two lanes and keeps their size, so the default 0.5
    // becomes -0.5.
    mixer.invertPhase(true);
    EXPECT_EQ(mixer.targetGain(2), -0.5f);
    EXPECT_EQ(mixer.targetGain(3), -0.5f);
    EXPECT_EQ(mixer.getPhase(), -1.0f);
}

}  // namespace SplitMixer_test
