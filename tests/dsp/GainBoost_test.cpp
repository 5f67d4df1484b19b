/*
 * Checks the boost in two steps: the gains its knob hands to the ramp once onControlRate() has
 * run, then rendered audio at both ends of the knob.
 */
#include "dsp/src/GainBoost_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace GainBoost_test {

using namespace korvane_test;
using namespace QZ::DSP;

TEST(GainBoost, BoostRaisesBothChannelsByZeroToThirtyDecibels)
{
    // The knob is linear in decibels: 0.5 gives 15 dB, 10^(15/20) = 5.623, and 1.0 gives 30 dB,
    // 31.623.
    const struct {
        float x;
        double gain;
    } cases[] = {{0.0f, 1.0}, {0.5f, 5.6235}, {1.0f, 31.6228}};
    for (const auto& c : cases) {
        auto k = newDrive<GainBoost>();
        k->setParamGain(c.x);
        k->onControlRate();
        EXPECT_NEAR(k->ramp().target(0), c.gain, 1e-4 * c.gain) << c.x;
        EXPECT_EQ(k->ramp().target(1), k->ramp().target(0));
        EXPECT_EQ(k->ramp().target(2), 0.0f);
    }
    auto k = newDrive<GainBoost>();
    EXPECT_NEAR(k->limit(), 10.0001f, 1e-4f);
}

// Boost 0 passes the input unchanged; the output never leaves +-10.0001.
TEST(GainBoost, PassesAtUnityAndHoldsTheCeiling)
{
    const auto x = sine(440.0f, 0.9f, 44100.0f, 4096);
    auto unity = newDrive<GainBoost>();
    unity->setParamGain(0.0f);
    // The silence gives any gain glide time to finish, since the next check wants exact equality.
    runMono(*unity, silence(1024));
    EXPECT_EQ(runMono(*unity, x), x);

    auto full = newDrive<GainBoost>();
    full->setParamGain(1.0f);
    runMono(*full, silence(1024));
    const auto out = runDrive(*full, std::vector<float>(256, 1.0f), std::vector<float>(256, -1.0f));
    // Full boost would take 1.0 to about 31.6, so the last frame must sit exactly on the limit.
    EXPECT_EQ(out.left.back(), full->limit());
    EXPECT_EQ(out.right.back(), -full->limit());
    EXPECT_NEAR(out.left.back(), 10.0001f, 1e-4f);
}

}  // namespace GainBoost_test
