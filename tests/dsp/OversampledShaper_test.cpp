// The drive pedals' shared clipping stage and smoother, run under the audio
// thread's floating-point mode.
#include "dsp/src/Distortion_DSP.h"
#include "dsp/src/GainBoost_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"
#include "dsp/src/Zedavedo_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace OversampledShaper_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

uint32_t bitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// A test curve of 256 (value, slope) pairs: value(i) = a i + b, slope a.
std::vector<float> lineCurve(float a, float b)
{
    std::vector<float> c(512);
    for (int i = 0; i < 256; ++i) {
        c[2 * i] = a * static_cast<float>(i) + b;
        c[2 * i + 1] = a;
    }
    return c;
}

// A staircase: entry i is 10 i, slope 0, so the output names the entry read.
std::vector<float> stairCurve()
{
    std::vector<float> c(512);
    for (int i = 0; i < 256; ++i)
        c[2 * i] = 10.0f * static_cast<float>(i);
    return c;
}

// A constant input long enough for every row and tap to see it.
float steadyOutput(OversampledShaper& stage, float x)
{
    float y = 0.0f;
    for (int i = 0; i < 8; ++i)
        y = stage.process(x);
    return y;
}

} // namespace

TEST(OversampledShaper, RowsAndTapsAsListed)
{
    const float rows[4][4] = {{0.0f, 1.0f, 0.0f, 0.0f},
                              {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f},
                              {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
                              {-0.0234375f, 0.2265625f, 0.8671875f, -0.0703125f}};
    const float taps[16] = {-0.005859375f, -0.015625f, -0.017578125f, 0.0f, 0.056640625f, 0.140625f,
                            0.216796875f, 0.25f, 0.216796875f, 0.140625f, 0.056640625f, 0.0f,
                            -0.017578125f, -0.015625f, -0.005859375f, 0.0f};
    AudioThreadMode mode;
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Zedavedo::Hermite(j - 2, 1.0f - r / 4.0f), rows[r][j]) << r << " " << j;
    for (int m = 0; m < 16; ++m)
        EXPECT_EQ(0.25f * Zedavedo::Hermite((m + 1) / 4 - 2, ((m + 1) % 4) / 4.0f), taps[m]) << m;
    EXPECT_EQ(Zedavedo::Hermite(2, 0.5f), 0.0f);
}

// The entry at or below the position, whatever the rounding mode says: the
// audio thread rounds toward minus infinity.
TEST(OversampledShaper, PositionJustBelowAnEntryReadsTheEntryBelow)
{
    const auto curve = stairCurve();
    AudioThreadMode mode;
    OversampledShaper stage(curve.data(), 0.0f);
    stage.clear();
    EXPECT_NEAR(steadyOutput(stage, 130.999f), 1300.0f, 1e-3f);
    EXPECT_NEAR(steadyOutput(stage, 130.5f), 1300.0f, 1e-3f);
    EXPECT_NEAR(steadyOutput(stage, 131.0f), 1310.0f, 1e-3f);
}

TEST(OversampledShaper, CurveContinuesPastBothEnds)
{
    const auto curve = lineCurve(2.0f, -256.0f); // 2 (u - 128)
    AudioThreadMode mode;
    OversampledShaper stage(curve.data(), 128.0f);
    stage.clear();
    EXPECT_NEAR(steadyOutput(stage, 172.0f), 344.0f, 1e-3f);   // u = 300: 45 past the last entry
    EXPECT_NEAR(steadyOutput(stage, -131.0f), -262.0f, 1e-3f); // u = -3
    EXPECT_NEAR(steadyOutput(stage, -1e6f), -2e6f, 1.0f);
}

// A linear curve makes the stage a linear filter: its impulse response sums
// to 1 and is centred 1 + 7/4 samples late.
TEST(OversampledShaper, DelaysByOneAndSevenQuarterSamples)
{
    const auto curve = lineCurve(1.0f, -128.0f);
    AudioThreadMode mode;
    OversampledShaper stage(curve.data(), 128.0f);
    stage.clear();
    double sum = 0.0;
    double moment = 0.0;
    std::vector<float> h;
    for (int n = 0; n < 12; ++n) {
        h.push_back(stage.process(n == 0 ? 1.0f : 0.0f));
        sum += h.back();
        moment += n * h.back();
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_NEAR(moment / sum, 2.75, 1e-6);
}

// run() keeps the stage in registers four samples at a time: over stretches
// of every length from 1 to 13 (whole groups, remainders, fewer than a
// group), one after another on the same stage, it gives process()'s bits
// sample by sample in every lane, and leaves the stage where process()
// leaves it. The
// take (a drive curve, plucks driven past both ends of the table, silence,
// a -0) reaches every lane of the rows and the taps.
TEST(OversampledShaper, RunsGiveTheBitsOfSampleBySample)
{
    startDSPOnce();
    AudioThreadMode mode;
    std::vector<float> take(600);
    for (std::size_t i = 0; i < take.size(); ++i) {
        const float t = static_cast<float>(i);
        take[i] = (i % 150 < 90 ? 140.0f * std::sin(0.37f * t) * std::exp(-0.03f * static_cast<float>(i % 150)) : 0.0f);
    }
    take[95] = -0.0f;
    ASSERT_NE(driveCurve(Distortion::c_iCurve)[2 * 200], 0.0f); // the tables are expanded
    take[300] = 1e6f;
    take[301] = -1e6f;
    OversampledShaper single(driveCurve(Distortion::c_iCurve), Distortion::c_fBias);
    OversampledShaper runs(driveCurve(Distortion::c_iCurve), Distortion::c_fBias);
    single.clear(0.25f);
    runs.clear(0.25f);
    std::size_t at = 0;
    for (int length = 1; at < take.size(); length = length % 13 + 1) {
        const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(length), take.size() - at));
        std::vector<float> got(static_cast<std::size_t>(n), 0.0f);
        int expectedIndex = 0;
        runs.run(take.data() + at, n, [&](int i, Vec4 y) {
            EXPECT_EQ(i, expectedIndex++);
            got[static_cast<std::size_t>(i)] = y.first();
            for (int lane = 1; lane < 4; ++lane)
                EXPECT_EQ(bitsOf(y.lane(lane)), bitsOf(y.first())) << lane;
        });
        ASSERT_EQ(expectedIndex, n);
        for (int i = 0; i < n; ++i) {
            const float want = single.process(take[at + static_cast<std::size_t>(i)]);
            ASSERT_EQ(bitsOf(want), bitsOf(got[static_cast<std::size_t>(i)])) << "sample " << at + i << " in a run of " << n;
        }
        ASSERT_EQ(bitsOf(single.input(0)), bitsOf(runs.input(0))) << at;
        ASSERT_EQ(bitsOf(single.input(1)), bitsOf(runs.input(1))) << at;
        at += static_cast<std::size_t>(n);
    }
}

TEST(DriveSmoother, RampTicksFollowTheControlPeriod)
{
    const struct {
        float rate;
        int period;
        int ticks;
    } cases[] = {{44100.0f, 64, 14}, {44100.0f, 128, 7}, {44100.0f, 32, 28}, {48000.0f, 128, 8}, {8000.0f, 4096, 1}};
    for (const auto& c : cases) {
        auto kernel = newDrive<Zedavedo>(c.rate, c.period);
        kernel->onControlRate();
        EXPECT_EQ(kernel->ramp().clock().length(), c.ticks) << c.rate << " " << c.period;
        EXPECT_FLOAT_EQ(kernel->ramp().clock().factor(), 1.0f / static_cast<float>(c.period * c.ticks));
    }
}

// A period above 0.04 fs would round to 0 ticks: the ramp still lasts one.
TEST(DriveSmoother, LongControlPeriodRampsOverOneTick)
{
    auto kernel = newDrive<GainBoost>(8000.0f, 512);
    kernel->setParamGain(1.0f);
    runMono(*kernel, silence(512), 512);
    EXPECT_EQ(kernel->ramp().clock().length(), 1);
    const auto out = runMono(*kernel, std::vector<float>(1024, 0.1f), 512);
    EXPECT_TRUE(allFinite(out));
    EXPECT_NEAR(out.back(), 3.16228f, 1e-4f); // +30 dB reached after the one tick
}

TEST(DriveSmoother, RampLandsExactlyOnTargetAfterItsTicks)
{
    auto kernel = newDrive<GainBoost>(44100.0f, 64);
    kernel->setParamGain(0.7f);
    // The tick that takes the change starts a ramp of 14 periods ...
    runMono(*kernel, silence(64 * 14), 64);
    const float target = kernel->ramp().target(0);
    EXPECT_NE(kernel->ramp().currentLane(0), target);
    EXPECT_NEAR(kernel->ramp().currentLane(0), target, 1e-3f);
    runMono(*kernel, silence(64), 64); // ... and the next one ends it
    EXPECT_EQ(kernel->ramp().currentLane(0), target);
    EXPECT_EQ(kernel->ramp().currentLane(1), target);
}

// A step whose square is below 1e-15 jumps at the next tick and starts no
// ramp; a larger one ramps.
TEST(DriveSmoother, TinyChangesJumpWithoutARamp)
{
    auto kernel = newDrive<GainBoost>(44100.0f, 128);
    kernel->setParamGain(0.0f);
    runMono(*kernel, silence(128 * 8));
    ASSERT_EQ(kernel->ramp().currentLane(0), 1.0f);
    kernel->setParamGain(1e-6f); // a few millionths in gain: steps of a few 1e-9 per sample
    kernel->onControlRate();
    EXPECT_NE(kernel->ramp().target(0), 1.0f);
    EXPECT_EQ(kernel->ramp().currentLane(0), kernel->ramp().target(0));
    EXPECT_EQ(kernel->ramp().clock().ticksLeft(), 0);
    kernel->setParamGain(0.1f);
    kernel->onControlRate();
    EXPECT_NE(kernel->ramp().currentLane(0), kernel->ramp().target(0));
    EXPECT_EQ(kernel->ramp().clock().ticksLeft(), 7);
}

}  // namespace OversampledShaper_test
