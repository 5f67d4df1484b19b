// What the three equaliser kernels share: the 20 ms ramp (its length, the
// jump of tiny changes, restarts from the values reached, the fade-in after
// resume), stability with hostile input, independence of the block size, byte
// copies in mid-stream, and the curve flag and width rules.
#include "dsp/src/EQ_Graphic_DSP.h"
#include "dsp/src/EQ_Param_DSP.h"
#include "dsp/src/EQ_Shelf_DSP.h"

#include "EQTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <vector>

namespace EQKernels_test {

using namespace korvane_test;
using QZ::DSP::EQ_Graphic;
using QZ::DSP::EQ_Param;
using QZ::DSP::EQ_Shelf;

namespace {

struct ShelfTraits {
    using Kernel = EQ_Shelf;
    static constexpr int kLatency = 0;
    static void flat(Kernel& k)
    {
        for (auto set : {&Kernel::setGain_1, &Kernel::setGain_2, &Kernel::setVolume})
            (k.*set)(0.5f);
    }
    static void shape(Kernel& k)
    {
        k.setFreq_1(0.7f);
        k.setGain_1(0.9f);
        k.setFreq_2(0.2f);
        k.setGain_2(0.1f);
        k.setVolume(0.6f);
    }
    static std::vector<void (*)(Kernel&)> curveSetters()
    {
        return {[](Kernel& k) { k.setFreq_1(0.1f); }, [](Kernel& k) { k.setGain_1(0.1f); },
                [](Kernel& k) { k.setFreq_2(0.1f); }, [](Kernel& k) { k.setGain_2(0.1f); }};
    }
};

struct ParamTraits {
    using Kernel = EQ_Param;
    static constexpr int kLatency = 1;
    static void flat(Kernel& k)
    {
        for (auto set : {&Kernel::setGain_1, &Kernel::setGain_2, &Kernel::setVolume})
            (k.*set)(0.5f);
    }
    static void shape(Kernel& k)
    {
        k.setFreq_1(0.3f);
        k.setGain_1(0.1f);
        k.setBandwidth_1(0.8f);
        k.setFreq_2(0.7f);
        k.setGain_2(0.95f);
        k.setBandwidth_2(0.2f);
        k.setVolume(0.4f);
    }
    static std::vector<void (*)(Kernel&)> curveSetters()
    {
        return {[](Kernel& k) { k.setFreq_1(0.1f); },      [](Kernel& k) { k.setGain_1(0.1f); },
                [](Kernel& k) { k.setBandwidth_1(0.1f); }, [](Kernel& k) { k.setFreq_2(0.1f); },
                [](Kernel& k) { k.setGain_2(0.1f); },      [](Kernel& k) { k.setBandwidth_2(0.1f); }};
    }
};

struct GraphicTraits {
    using Kernel = EQ_Graphic;
    static constexpr int kLatency = 1;
    static void flat(Kernel& k)
    {
        for (int b = 0; b < 8; ++b)
            k.setGain(b, 0.5f);
        k.setVolume(0.5f);
    }
    static void shape(Kernel& k)
    {
        k.setPitchMin(0.3f);
        k.setPitchMax(0.6f);
        k.setGainRange(0.8f);
        for (int b = 0; b < 8; ++b)
            k.setGain(b, 0.1f * static_cast<float>(b) + 0.15f);
        k.setVolume(0.45f);
    }
    static std::vector<void (*)(Kernel&)> curveSetters()
    {
        return {[](Kernel& k) { k.setGain(0, 0.1f); }, [](Kernel& k) { k.setGain(7, 0.1f); },
                [](Kernel& k) { k.setGainRange(0.1f); }, [](Kernel& k) { k.setPitchMin(0.1f); },
                [](Kernel& k) { k.setPitchMax(0.1f); }};
    }
};

template <class Traits>
class EQKernels : public ::testing::Test {
protected:
    using Kernel = typename Traits::Kernel;

    static std::unique_ptr<Kernel> flatAt(float rate) { return settledEQ<Kernel>(rate, Traits::flat); }
    static std::unique_ptr<Kernel> shaped() { return settledEQ<Kernel>(44100.0f, Traits::shape); }

    // A plucked-string-like test signal on both channels.
    static std::vector<float> music(size_t frames, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        std::vector<float> x(frames);
        for (size_t i = 0; i < frames; ++i)
            x[i] = 0.6f * std::exp(-0.001f * static_cast<float>(i % 3000)) * std::sin(0.031f * static_cast<float>(i)) +
                   0.05f * noise(random);
        return x;
    }
};

using EQTypes = ::testing::Types<ShelfTraits, ParamTraits, GraphicTraits>;
TYPED_TEST_SUITE(EQKernels, EQTypes);

// 20 ms in control periods of 128: 7 at 44.1 kHz, 8 at 48 kHz, 15 at 96 kHz.
// A volume step on a constant input rises one increment per sample and
// arrives after exactly that many periods.
TYPED_TEST(EQKernels, VolumeRampLastsTwentyMilliseconds)
{
    const struct {
        float rate;
        int periods;
    } cases[] = {{44100.0f, 7}, {48000.0f, 8}, {96000.0f, 15}};
    for (const auto& c : cases) {
        auto kernel = TestFixture::flatAt(c.rate);
        EXPECT_EQ(kernel->ramp().clock().length(), c.periods);
        runMono(*kernel, std::vector<float>(kEQPeriod, 1.0f));
        kernel->setVolume(0.75f); // 0 dB to +10 dB
        const std::vector<float> y = runMono(*kernel, std::vector<float>((c.periods + 2) * kEQPeriod, 1.0f));
        const int steps = c.periods * kEQPeriod;
        const double target = tableGain(10.0f);
        const double increment = (target - 1.0) / steps;
        EXPECT_NEAR(y[0], 1.0 + increment, 1e-5);
        EXPECT_NEAR(y[steps / 2 - 1], 1.0 + 0.5 * (target - 1.0), 1e-4);
        EXPECT_LT(y[steps - 2], y[steps - 1]);
        EXPECT_NEAR(y[steps - 1], target, 1e-4);
        for (size_t i = steps; i < y.size(); ++i)
            ASSERT_NEAR(y[i], target, 1e-6) << c.rate << " at " << i;
    }
}

// A change whose per-sample step squared lies below 1e-15 lands at the next
// tick; one a little larger ramps.
TYPED_TEST(EQKernels, TinyChangesLandAtTheNextTick)
{
    auto kernel = TestFixture::flatAt(44100.0f);
    const std::vector<float> before = runMono(*kernel, std::vector<float>(kEQPeriod, 1.0f));
    kernel->setVolume(0.5f + 1e-6f); // about 5e-6 in gain: a step of 5e-9 per sample
    const std::vector<float> tiny = runMono(*kernel, std::vector<float>(2 * kEQPeriod, 1.0f));
    EXPECT_NE(tiny[0], before.back());
    for (const float v : tiny)
        EXPECT_EQ(v, tiny[0]);

    kernel->setVolume(0.5f + 1e-3f);
    const std::vector<float> ramped = runMono(*kernel, std::vector<float>(2 * kEQPeriod, 1.0f));
    EXPECT_LT(ramped[0], ramped[kEQPeriod]);
}

// A new value during a ramp starts a new ramp from where the old one got.
TYPED_TEST(EQKernels, ChangeDuringARampRestartsFromTheValueReached)
{
    auto kernel = TestFixture::flatAt(44100.0f);
    const int length = kernel->ramp().clock().length();
    kernel->setVolume(1.0f); // to +20 dB
    const std::vector<float> first = runMono(*kernel, std::vector<float>(3 * kEQPeriod, 1.0f));
    kernel->setVolume(0.0f); // to -20 dB from the value reached
    const std::vector<float> second = runMono(*kernel, std::vector<float>((length + 1) * kEQPeriod, 1.0f));
    const double reached = first.back();
    const double target = tableGain(-20.0f);
    EXPECT_GT(reached, 1.5);
    EXPECT_NEAR(second[0], reached + (target - reached) / (length * kEQPeriod), 1e-4);
    EXPECT_GT(second[length * kEQPeriod - 2], second[length * kEQPeriod - 1]);
    EXPECT_NEAR(second[length * kEQPeriod - 1], target, 1e-4); // increments summed in float
    EXPECT_NEAR(second.back(), target, 1e-6);
}

// After resume the output fades in from silence over one ramp: the first
// sample that carries the input is one increment above 0 (the filters start
// cleared, so a kernel with latency shows it one sample later).
TYPED_TEST(EQKernels, ResumeFadesInFromSilence)
{
    auto kernel = TestFixture::flatAt(48000.0f);
    const int steps = kernel->ramp().clock().length() * kEQPeriod;
    runMono(*kernel, std::vector<float>(kEQPeriod, 0.3f));
    kernel->resume();
    const std::vector<float> y = runMono(*kernel, std::vector<float>(steps + kEQPeriod, 1.0f));
    constexpr int kLatency = TypeParam::kLatency;
    for (int i = 0; i < kLatency; ++i)
        EXPECT_EQ(y[i], 0.0f);
    EXPECT_NEAR(y[kLatency], (kLatency + 1.0) / steps, 1e-6);
    EXPECT_NEAR(y[steps / 2], 0.5 + 1.0 / steps, 1e-4);
    EXPECT_NEAR(y[steps + 10], 1.0, 1e-6);
}

// Silence stays silent; constant, full-scale and broken input stay finite;
// NaN and infinite samples are read as 0 and leave nothing behind.
TYPED_TEST(EQKernels, HostileInputStaysFinite)
{
    const size_t frames = 6000;
    auto silent = TestFixture::shaped();
    for (const float v : runMono(*silent, std::vector<float>(frames, 0.0f)))
        ASSERT_EQ(v, 0.0f);

    std::vector<float> fullScale(frames);
    for (size_t i = 0; i < frames; ++i)
        fullScale[i] = (i / 3) % 2 == 0 ? 1.0f : -1.0f;
    for (const auto& input : {std::vector<float>(frames, 1.0f), fullScale}) {
        auto kernel = TestFixture::shaped();
        for (const float v : runMono(*kernel, input))
            ASSERT_TRUE(std::isfinite(v));
    }

    std::vector<float> broken = TestFixture::music(frames);
    std::vector<float> zeroed = broken;
    for (size_t i = 100; i < frames; i += 577) {
        broken[i] = (i % 2 == 0) ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
        zeroed[i] = 0.0f;
    }
    auto a = TestFixture::shaped();
    auto b = TestFixture::shaped();
    EXPECT_EQ(runEQ(*a, broken, zeroed).left, runEQ(*b, zeroed, zeroed).left);
}

// Cutting the control periods into slices of any size changes nothing, also
// while a ramp runs.
TYPED_TEST(EQKernels, BlockSizeDoesNotChangeTheOutput)
{
    const std::vector<float> left = TestFixture::music(20 * kEQPeriod, 1);
    const std::vector<float> right = TestFixture::music(20 * kEQPeriod, 2);
    const auto run = [&](int slice) {
        auto kernel = TestFixture::shaped();
        tStereo out = runEQ(*kernel, left, right, slice);
        TypeParam::flat(*kernel);
        const tStereo more = runEQ(*kernel, right, left, slice);
        out.left.insert(out.left.end(), more.left.begin(), more.left.end());
        out.right.insert(out.right.end(), more.right.begin(), more.right.end());
        return out;
    };
    const tStereo whole = run(kEQPeriod);
    for (const int slice : {1, 5, 37, 100}) {
        const tStereo cut = run(slice);
        EXPECT_EQ(cut.left, whole.left) << slice;
        EXPECT_EQ(cut.right, whole.right) << slice;
    }
}

// The rack copies audio data byte for byte: a copy taken in mid-stream,
// during a ramp, goes on exactly as the original.
TYPED_TEST(EQKernels, ByteCopyContinuesIdentically)
{
    using Kernel = typename TypeParam::Kernel;
    auto original = TestFixture::shaped();
    const std::vector<float> x = TestFixture::music(10 * kEQPeriod);
    runMono(*original, x);
    TypeParam::flat(*original);
    original->onControlRate(); // the ramp towards flat starts
    const std::vector<float> rest = TestFixture::music(6 * kEQPeriod + 50, 3);
    alignas(32) unsigned char storage[sizeof(Kernel)];
    std::memcpy(static_cast<void*>(storage), static_cast<const void*>(original.get()), sizeof(Kernel));
    Kernel* copy = std::launder(reinterpret_cast<Kernel*>(storage));
    const auto continueRun = [&](Kernel& k) {
        std::vector<float> out(rest.size());
        const float* in[2] = {rest.data(), rest.data()};
        float* o[2] = {out.data(), out.data()};
        k.processBuffer(in, o, 100); // the rest of the period, then whole periods
        std::vector<float> tail(rest.begin() + 100, rest.end());
        const std::vector<float> later = runMono(k, tail);
        std::copy(later.begin(), later.end(), out.begin() + 100);
        return out;
    };
    EXPECT_EQ(continueRun(*copy), continueRun(*original));
}

// The volume never marks the curve; every band setting does. Width 0
// writes nothing.
TYPED_TEST(EQKernels, CurveFlagAndWidth)
{
    auto kernel = TestFixture::shaped();
    unsigned rows[32];
    EXPECT_TRUE(kernel->getFilterCurveDirty());
    kernel->getFilterCurve(rows, 32, 20, false);
    EXPECT_TRUE(kernel->getFilterCurveDirty());
    kernel->getFilterCurve(rows, 32, 20, true);
    EXPECT_FALSE(kernel->getFilterCurveDirty());
    kernel->setVolume(0.9f);
    EXPECT_FALSE(kernel->getFilterCurveDirty());
    for (auto set : TypeParam::curveSetters()) {
        set(*kernel);
        EXPECT_TRUE(kernel->getFilterCurveDirty());
        unsigned untouched[4] = {7, 7, 7, 7};
        kernel->getFilterCurve(untouched, 0, 20, true);
        EXPECT_FALSE(kernel->getFilterCurveDirty());
        for (const unsigned v : untouched)
            EXPECT_EQ(v, 7u);
    }
}

} // namespace

}  // namespace EQKernels_test
