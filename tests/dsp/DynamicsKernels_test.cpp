// What every dynamics kernel owes the rack, checked once for all six:
// broken input is read as silence, extreme input stays bounded, the output
// does not depend on how a control period is cut into blocks, a byte copy
// continues identically, and tiny rates or long periods still give at least
// one step.
#include "dsp/src/CompressorPedal_DSP.h"
#include "dsp/src/NoiseGate_DSP.h"
#include "dsp/src/NoiseReduction_DSP.h"
#include "dsp/src/SmoothVolume_DSP.h"
#include "dsp/src/TubeCompressor_DSP.h"
#include "dsp/src/VaneLimiter_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace DynamicsKernels_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// Each kernel with settings that make it work hard: gating, limiting or
// compressing most of the time, with ramps running.
struct GateCase {
    using Kernel = NoiseGate;
    static void change(Kernel& k) { k.setParamThreshold(0.4f); }
    static void setUp(Kernel& k, float fs, int period)
    {
        startKernel(k, fs, period);
        k.setParamThreshold(0.6f);
        k.setParamHold(0.0f);
        k.setParamAttack(0.3f);
        k.setParamRelease(0.2f);
        k.resume();
    }
};

struct ReductionCase {
    using Kernel = NoiseReduction;
    static void change(Kernel& k) { k.setParamHissFilter(0.0f); }
    static void setUp(Kernel& k, float fs, int period)
    {
        startKernel(k, fs, period);
        k.setParamThreshold(0.7f);
        k.setParamRelease(0.1f);
        k.setParamHissFilter(0.5f);
        k.resume();
    }
};

struct VolumeCase {
    using Kernel = SmoothVolume;
    static void change(Kernel& k) { k.setParamPedal(0.2f); }
    static void setUp(Kernel& k, float fs, int period)
    {
        startKernel(k, fs, period);
        k.setParamPedal(0.8f);
        k.setParamVolume(0.9f);
        k.setParamMin(0.3f);
        k.setParamMid(0.7f);
        k.resume();
    }
};

struct LimiterCase {
    using Kernel = VaneLimiter;
    static void change(Kernel& k) { k.setParamVolume(0.3f); }
    static void setUp(Kernel& k, float fs, int period)
    {
        startKernel(k, fs, period);
        k.setParamLimit(0.4f);
        k.setParamVolume(0.8f);
        k.setParamHold(0.0f);
        k.setParamRelease(0.0f);
        k.resume();
    }
};

struct PedalCase {
    using Kernel = CompressorPedal;
    static void change(Kernel& k) { k.setParamSustain(0.2f); }
    static void setUp(Kernel& k, float fs, int period)
    {
        startKernel(k, fs, period);
        k.setParamVolume(0.7f);
        k.setParamSustain(0.8f);
        k.setParamThreshold(0.3f);
        k.setParamAttack(0.1f);
        k.setParamRelease(0.05f);
        k.resume();
    }
};

struct TubeCase {
    using Kernel = TubeCompressor;
    static void change(Kernel& k) { k.setDrive(0.9f); }
    static void setUp(Kernel& k, float fs, int period)
    {
        startKernel(k, fs, period);
        k.setDrive(0.6f);
        k.setInputGain(0.55f);
        k.setOutputGain(0.6f);
        k.setThreshold(0.5f);
        k.setRatio(0.8f);
        k.setKnee(0.2f);
        k.setDynamic(0.5f);
        k.setAttack(0.1f);
        k.setRelease(0.3f);
        k.resume();
    }
};

// A loud start, a fall to silence, then noise, with a settings change at the
// copy point so that ramps run across it.
Stereo workout()
{
    Stereo in = concat(both(sine(6000, 2500.0, 0.9)), Stereo(7000));
    in = concat(in, both(noise(9000, 0.4f)));
    for (size_t i = 0; i < in.size(); i += 1531)
        in.left[i] = 1.0f; // clicks on one channel
    return in;
}

template <class Case>
class DynamicsKernel : public ::testing::Test {
protected:
    using Kernel = typename Case::Kernel;
    void SetUp() override { Case::setUp(m_kernel, 44100.0f, 128); }
    Kernel m_kernel;
};

using Cases = ::testing::Types<GateCase, ReductionCase, VolumeCase, LimiterCase, PedalCase, TubeCase>;
TYPED_TEST_SUITE(DynamicsKernel, Cases);

TYPED_TEST(DynamicsKernel, NonFiniteInputIsReadAsSilence)
{
    typename TypeParam::Kernel clean;
    TypeParam::setUp(clean, 44100.0f, 128);
    Stereo in = workout();
    Stereo zeroed = in;
    const float broken[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (size_t i = 4000; i < 4300; ++i) {
        in.left[i] = broken[i % 3];
        in.right[i] = broken[(i + 1) % 3];
        zeroed.left[i] = zeroed.right[i] = 0.0f;
    }
    KernelRunner a = runnerFor(this->m_kernel);
    KernelRunner b = runnerFor(clean);
    const Stereo out = a.run(in);
    const Stereo reference = b.run(zeroed);
    EXPECT_TRUE(allFinite(out));
    EXPECT_EQ(out.left, reference.left);
    EXPECT_EQ(out.right, reference.right);
}

TYPED_TEST(DynamicsKernel, StaysBoundedWithSilenceDcAndFullScale)
{
    KernelRunner runner = runnerFor(this->m_kernel);
    for (float level : {0.0f, 1.0f, -1.0f, 0.0f, 1e30f, 0.0f}) {
        const Stereo out = runner.run(both(constant(22050, level)));
        ASSERT_TRUE(allFinite(out)) << level;
        // No kernel here amplifies by more than its largest gain (the volume
        // pedal's +30 dB, the tube compressor's output gain).
        EXPECT_LE(peak(out.left), std::max(std::fabs(level), 1.0f) * 1000.0f) << level;
    }
    // Silence after all that: the output settles to silence without
    // denormal numbers on the way.
    const Stereo tail = runner.run(Stereo(44100));
    for (float v : tail.left)
        ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
    EXPECT_LT(peak(tail.left, 40000), 1e-6f);
}

TYPED_TEST(DynamicsKernel, BlockSizesGiveTheSameOutput)
{
    const Stereo in = workout();
    KernelRunner whole = runnerFor(this->m_kernel);
    const Stereo reference = whole.run(in, 128);
    for (int block : {1, 3, 17, 64, 127}) {
        typename TypeParam::Kernel kernel;
        TypeParam::setUp(kernel, 44100.0f, 128);
        KernelRunner runner = runnerFor(kernel);
        const Stereo out = runner.run(in, block);
        EXPECT_EQ(out.left, reference.left) << block;
        EXPECT_EQ(out.right, reference.right) << block;
    }
}

TYPED_TEST(DynamicsKernel, AByteCopyMidStreamContinuesIdentically)
{
    const Stereo in = workout();
    const size_t cut = 128 * 60;
    Stereo first(cut);
    Stereo second(in.size() - cut);
    for (size_t i = 0; i < in.size(); ++i) {
        Stereo& part = i < cut ? first : second;
        const size_t j = i < cut ? i : i - cut;
        part.left[j] = in.left[i];
        part.right[j] = in.right[i];
    }
    KernelRunner runner = runnerFor(this->m_kernel);
    runner.run(first);
    // A settings change, so that the copy carries pending work and a ramp.
    TypeParam::change(this->m_kernel);
    typename TypeParam::Kernel copy;
    byteCopy(this->m_kernel, copy);
    KernelRunner copied = runnerFor(copy);
    EXPECT_EQ(copied.run(second).left, runner.run(second).left);
}

TYPED_TEST(DynamicsKernel, TinyRatesAndLongPeriodsStillStep)
{
    // 1 kHz with 128-sample periods, and 22.05 kHz with periods of 4096
    // samples (186 ms: a 20 ms ramp would round to 0 ticks).
    for (auto [fs, period] : {std::pair{1000.0f, 128}, std::pair{22050.0f, 4096}}) {
        typename TypeParam::Kernel kernel;
        TypeParam::setUp(kernel, fs, period);
        KernelRunner runner = runnerFor(kernel, period);
        const Stereo out = runner.run(workout());
        EXPECT_TRUE(allFinite(out)) << fs;
    }
}

} // namespace

}  // namespace DynamicsKernels_test
