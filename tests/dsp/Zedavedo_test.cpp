/*
 * Drives the kernel through its setters and one control-rate step, then turns the filter
 * coefficients back into corner frequencies and compares them and the ramp targets with expected
 * values. The control-rate step has to come between a setter and the reading. No audio is run
 * here.
 */
#include "dsp/src/Zedavedo_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace Zedavedo_test {

using namespace korvane_test;
using namespace QZ::DSP;

TEST(Zedavedo, SettersGiveTheirCornersAndGains)
{
    // Bass falls by 20 semitones per quarter turn, a factor of 3.175: 5920 / 3.175 = 1864.7. Drive
    // rises 5 dB and Clean 10 dB per quarter, while Volume is linear at 0.447 times the knob.
    const struct {
        float x;
        double tone, bass, drive, clean, volume;
    } cases[] = {{0.0f, 392.0, 5920.0, 230.2, 0.1119, 0.0},
                 {0.25f, 461.1, 1864.7, 409.3, 0.3540, 0.1118},
                 {0.5f, 750.8, 587.3, 727.9, 1.1194, 0.2235},
                 {0.75f, 1691.5, 185.0, 1294.4, 3.5398, 0.3352},
                 {1.0f, 5274.1, 58.3, 2301.8, 11.1937, 0.447}};
    for (const auto& c : cases) {
        auto k = newDrive<Zedavedo>();
        k->setParamTone(c.x);
        k->setParamBass(c.x);
        k->setParamDrive(c.x);
        k->setParamClean(c.x);
        k->setParamVolume(c.x);
        k->onControlRate();
        EXPECT_NEAR(cornerOf(k->postCoeff()[2], 44100.0), c.tone, 1e-3 * c.tone) << c.x;
        EXPECT_NEAR(cornerOf(k->preCoeff()[0], 44100.0), c.bass, 1e-3 * c.bass) << c.x;
        EXPECT_NEAR(k->ramp().target(0), c.drive, 1e-3 * c.drive) << c.x;
        EXPECT_NEAR(k->ramp().target(1), c.clean, 1e-3 * c.clean) << c.x;
        // The small constant leaves some room at Volume 0, where the relative part of the
        // tolerance vanishes.
        EXPECT_NEAR(k->ramp().target(2), c.volume, 1e-3 * c.volume + 1e-6) << c.x;
    }
}

TEST(Zedavedo, FixedCornersFollowTheRate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        auto k = newDrive<Zedavedo>(rate);
        k->onControlRate();
        EXPECT_NEAR(cornerOf(k->preCoeff()[1], rate), 20.6, 1e-3);
        EXPECT_NEAR(cornerOf(k->preCoeff()[2], rate), 4.6, 1e-3);
        EXPECT_NEAR(cornerOf(k->postCoeff()[0], rate), 8.0, 1e-3);
    }
}

// The Bright corner is note 40 Bright + 130 - 40 Drive: open at the defaults,
// 1480 Hz with Bright 0 and Drive 1, whichever arrives last.
TEST(Zedavedo, BrightCornerFollowsDriveAndBrightInEitherOrder)
{
    for (float rate : {44100.0f, 48000.0f}) {
        auto k = newDrive<Zedavedo>(rate);
        k->setParamBright(0.5f);
        k->setParamDrive(0.5f);
        k->onControlRate();
        // Note 20 + 130 - 20 = 130 is so high that the filter is fully open, with a coefficient of
        // exactly 1.
        EXPECT_EQ(k->postCoeff()[1], 1.0f) << rate;
    }
    auto first = newDrive<Zedavedo>();
    first->setParamDrive(1.0f);
    // The control step between the two setters makes the kernel work out a corner from the first
    // value alone, which the second must then replace. Both orders end at note 0 + 130 - 40 = 90.
    first->onControlRate();
    first->setParamBright(0.0f);
    first->onControlRate();
    auto second = newDrive<Zedavedo>();
    second->setParamBright(0.0f);
    second->onControlRate();
    second->setParamDrive(1.0f);
    second->onControlRate();
    EXPECT_NEAR(cornerOf(first->postCoeff()[1], 44100.0), 1480.0, 1.5);
    EXPECT_EQ(first->postCoeff()[1], second->postCoeff()[1]);
}

}  // namespace Zedavedo_test
