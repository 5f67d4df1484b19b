/*
 * Checks how the Demon drive kernel turns knob settings into ramp targets and filter coefficients,
 * mostly without running audio. Each test starts from settled(), which sets the knobs and gives
 * one control tick; later setter calls are followed by tick() before the next check. Corners are
 * compared in Hz, converted back from the coefficients at the rate the kernel was built with.
 */
#include "dsp/src/Demon_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace Demon_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// One tick is enough because the tests read ramp targets, not current values; a test that needs
// the ramp finished must also process audio.
std::unique_ptr<Demon> settled(float x, float rate = 192000.0f)
{
    auto k = newDrive<Demon>(rate);
    setAllKnobs(*k, x);
    k->onControlRate();
    return k;
}

void tick(Demon& k)
{
    k.onControlRate();
}

} // namespace

TEST(Demon, SettersGiveTheirGainsAndCorners)
{
    const struct {
        float x;
        double volume, boost, bass, mid, treble;   // gains
        double bottom, boostF, bassF, midLow, midHigh, trebleF;
    } cases[] = {
        {0.0f, 0.006, 3.35, 0.7943, -0.107, 0.473, 11839.8, 427.47, 98.00, 176.64, 1121.61, 1709.90},
        {0.5f, 0.05047, 148.36, 4.4668, 2.173, 2.275, 369.99, 854.95, 392.00, 353.29, 2243.23, 3419.79},
        {1.0f, 0.42474, 852.10, 25.119, 12.068, 6.842, 11.56, 1709.90, 1567.98, 706.57, 4486.45, 6839.58},
    };
    for (const auto& c : cases) {
        auto k = settled(c.x);
        EXPECT_NEAR(k->ramp().target(1), c.volume, 2e-3 * c.volume) << c.x;
        // Lanes 2 to 5 hold the gain minus one, and lanes 4 and 5 are also scaled, by 0.61 and
        // 0.464: a boost of 148.36 is stored as 147.36 x 0.61 = 89.89.
        EXPECT_NEAR(1.0 + k->ramp().target(4) / 0.61, c.boost, 2e-3 * c.boost) << c.x;
        EXPECT_NEAR(1.0 + k->ramp().target(2), c.bass, 2e-3 * c.bass) << c.x;
        // The mid gain is negative at x = 0, hence fabs; the added 1e-3 keeps the tolerance usable
        // near zero, about 0.0012 for -0.107.
        EXPECT_NEAR(1.0 + k->ramp().target(3), c.mid, 2e-3 * std::fabs(c.mid) + 1e-3) << c.x;
        EXPECT_NEAR(k->ramp().target(5) / 0.464 + 1.0, c.treble, 2e-3 * c.treble) << c.x;
        EXPECT_NEAR(cornerOf(k->highPassCoeff()[0], 192000.0), c.bottom, 1e-3 * c.bottom) << c.x;
        EXPECT_NEAR(cornerOf(k->bandFrequency()[0], 192000.0), c.boostF, 1e-3 * c.boostF) << c.x;
        EXPECT_NEAR(cornerOf(k->lowPassCoeff()[2], 192000.0), c.bassF, 1e-3 * c.bassF) << c.x;
        EXPECT_NEAR(cornerOf(k->highPassCoeff()[3], 192000.0), c.midLow, 1e-3 * c.midLow) << c.x;
        EXPECT_NEAR(cornerOf(k->lowPassCoeff()[3], 192000.0), c.midHigh, 1e-3 * c.midHigh) << c.x;
        EXPECT_NEAR(cornerOf(k->bandFrequency()[1], 192000.0), c.trebleF, 1e-3 * c.trebleF) << c.x;
    }
    auto k = settled(0.5f, 44100.0f);
    EXPECT_FLOAT_EQ(k->ramp().target(0), Demon::c_fPreGain);
    EXPECT_NEAR(cornerOf(k->highPassCoeff()[1], 44100.0), 2.4307, 1e-3);
    EXPECT_NEAR(cornerOf(k->highPassCoeff()[2], 44100.0), 17.324, 1e-3);
    EXPECT_NEAR(cornerOf(k->lowPassCoeff()[0], 44100.0), 4978.03, 0.5);
    EXPECT_NEAR(cornerOf(k->bandFrequency()[3], 44100.0), 8.1758, 1e-3);
    // Bright Freq from the middle up leaves the post low-pass open.
    EXPECT_EQ(k->lowPassCoeff()[1], 1.0f);
}

// Scoop replaces the mid band by a deep cut and adds 4 dB of volume; Mid is
// kept meanwhile and comes back when Scoop goes off.
TEST(Demon, ScoopCutsTheMidsAndKeepsTheMidValue)
{
    auto k = settled(0.5f, 44100.0f);
    const float volume = k->ramp().target(1);
    const float mid = k->ramp().target(3);
    k->setParamScoop(true);
    tick(*k);
    // 4 dB is a factor of 10^(4/20) = 1.5849.
    EXPECT_NEAR(k->ramp().target(1), 1.5849f * volume, 1e-6f);
    EXPECT_FLOAT_EQ(k->ramp().target(3), Demon::c_fScoopWeight);
    k->setParamMid(1.0f);
    tick(*k);
    EXPECT_FLOAT_EQ(k->ramp().target(3), Demon::c_fScoopWeight);
    k->setParamScoop(false);
    tick(*k);
    EXPECT_FLOAT_EQ(k->ramp().target(1), volume);
    // 12.068 is the table's mid gain for 1.0, set while Scoop was on, not the 2.173 from before.
    EXPECT_NEAR(1.0f + k->ramp().target(3), 12.068f, 0.02f);
    EXPECT_NE(k->ramp().target(3), mid);
}

// A frequency control changes its corner at once and starts no ramp.
TEST(Demon, FrequencyControlsStartNoRamp)
{
    auto k = settled(0.5f, 44100.0f);
    // The ramp from settled() has to run out first, or its remaining ticks would fail the checks
    // in the loop.
    runMono(*k, silence(4096));
    ASSERT_EQ(k->ramp().clock().ticksLeft(), 0);
    for (auto set : {&Demon::setParamBottomF, &Demon::setParamBoostF, &Demon::setParamBassF, &Demon::setParamMidF,
                     &Demon::setParamTrebleF, &Demon::setParamBrightF}) {
        (k.get()->*set)(0.2f);
        tick(*k);
        EXPECT_EQ(k->ramp().clock().ticksLeft(), 0);
    }
}

}  // namespace Demon_test
