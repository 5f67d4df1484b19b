// What every delay and reverb kernel must do: tails that decay without
// denormals, bounded output for full-scale DC, broken input kept out of the
// buffers, the same output for any block size within a control period, and
// a ramp that stops when the control ticks stop.
#include "DelayReverbCases.h"

#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace DelayReverbKernels_test {

using namespace korvane_test;

namespace {

template <class K>
class DelayReverbKernels : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }
    using Case = DelayReverbCase<K>;
};

TYPED_TEST_SUITE(DelayReverbKernels, DelayReverbKernelTypes);

} // namespace

TYPED_TEST(DelayReverbKernels, TailsDecayWithoutDenormals)
{
    AudioThreadMode mode;
    DelayRig<TypeParam> rig(48000.0f);
    TestFixture::Case::quick(*rig);
    rig.ticks(20);
    rig.run(noise(4800, 1.0f));
    const tStereo tail = rig.silence(4 * 48000);
    EXPECT_FALSE(anySubnormal(tail.left));
    EXPECT_FALSE(anySubnormal(tail.right));
    EXPECT_GT(energy(tail.left, 0, 4800), 1e-3);
    EXPECT_LT(energy(tail.left, 3 * 48000), 1e-12 * energy(tail.left, 0, 4800));
}

// The rack resumes a component inside its buffer step, mid control period:
// the next frames already come from empty lines, before any tick.
TYPED_TEST(DelayReverbKernels, AResumeEmptiesTheLinesBeforeTheNextTick)
{
    DelayRig<TypeParam> rig(44100.0f);
    TestFixture::Case::quick(*rig);
    rig.ticks(20);
    rig.run(noise(34 * rig.controlPeriod() + 64, 1.0f)); // ends 64 frames into a period
    rig->resume();
    EXPECT_EQ(peak(rig.silence(rig.controlPeriod() - 64).left), 0.0f);
    EXPECT_EQ(peak(rig.silence(4410).left), 0.0f);
}

TYPED_TEST(DelayReverbKernels, FullScaleDCStaysFinite)
{
    AudioThreadMode mode;
    DelayRig<TypeParam> rig(44100.0f);
    TestFixture::Case::loud(*rig);
    rig.ticks(20);
    const tStereo out = rig.run(std::vector<float>(2 * 44100, 1.0f), std::vector<float>(2 * 44100, -1.0f));
    EXPECT_TRUE(allFinite(out.left));
    EXPECT_TRUE(allFinite(out.right));
    EXPECT_LT(peak(out.left), 1e4f);
}

TYPED_TEST(DelayReverbKernels, BrokenInputNeverReachesTheBuffers)
{
    DelayRig<TypeParam> rig(44100.0f);
    TestFixture::Case::loud(*rig);
    rig.ticks(20);
    std::vector<float> x = noise(8192);
    const float broken[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 8192; i += 97)
        x[i] = broken[(i / 97) % 3];
    const tStereo out = rig.run(x);
    EXPECT_TRUE(allFinite(out.left));
    EXPECT_TRUE(allFinite(out.right));
    // Off and on: still finite, and still sounding.
    rig->suspend();
    rig->resume();
    const tStereo after = rig.run(noise(8192, 0.5f, 99));
    EXPECT_TRUE(allFinite(after.left));
    EXPECT_TRUE(allFinite(after.right));
    EXPECT_GT(energy(after.left), 0.0);
}

TYPED_TEST(DelayReverbKernels, AnyBlockSizeWithinAControlPeriodGivesTheSameOutput)
{
    const std::vector<float> left = noise(6000, 0.5f, 1);
    const std::vector<float> right = noise(6000, 0.5f, 2);
    tStereo reference;
    for (int block : {128, 1, 5, 37, 64}) {
        DelayRig<TypeParam> rig(48000.0f);
        TestFixture::Case::loud(*rig);
        rig.ticks(3); // change the settings while running, too
        uint32_t seed = 42;
        TestFixture::Case::randomise(*rig, seed);
        const tStereo out = rig.run(left, right, block);
        if (block == 128) {
            reference = out;
            continue;
        }
        EXPECT_EQ(out.left, reference.left) << block;
        EXPECT_EQ(out.right, reference.right) << block;
    }
}

TYPED_TEST(DelayReverbKernels, RampsStopWhenTheTicksStop)
{
    // The rack stops ticking a component that is switched off but runs its
    // frames through the fade-out: a ramp set up just before must not run on
    // past its targets.
    DelayRig<TypeParam> rig(44100.0f);
    TestFixture::Case::quick(*rig);
    rig.ticks(20);
    TestFixture::Case::loud(*rig);
    rig.ticks(1); // a ramp starts
    EXPECT_FALSE(TestFixture::Case::onTargets(*rig));
    const std::vector<float> x = noise(128, 0.5f, 5);
    std::vector<float> o(128);
    for (int block = 0; block < 34; ++block) { // 100 ms of fade-out without ticks
        const float* in[2] = {x.data(), x.data()};
        float* out[2] = {o.data(), o.data()};
        rig->processBuffer(in, out, 128);
    }
    EXPECT_TRUE(TestFixture::Case::onTargets(*rig));
    EXPECT_TRUE(allFinite(o));
}

}  // namespace DelayReverbKernels_test
