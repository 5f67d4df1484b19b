#include "dsp/src/FuzzAce_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace FuzzAce_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

std::unique_ptr<FuzzAce> settled(float x, float rate = 44100.0f)
{
    auto k = newDrive<FuzzAce>(rate);
    setAllKnobs(*k, x);
    k->onControlRate();
    return k;
}

} // namespace

TEST(FuzzAce, SettersGiveTheirGainsAndCorners)
{
    const struct {
        float x;
        double volume, fuzz, bass, treble;
    } cases[] = {{0.0f, 0.0, 21488.0, 3322.4, 8.176}, {0.5f, 0.0039135, 90613.0, 123.5, 65.4},
                 {0.75f, -1.0, -1.0, -1.0, 880.0}, {1.0f, 0.0316181, 382106.0, 4.589, -1.0}};
    for (const auto& c : cases) {
        auto k = settled(c.x);
        if (c.volume >= 0.0) {
            EXPECT_NEAR(k->ramp().target(0), c.volume, 1e-3 * c.volume + 1e-12) << c.x;
        }
        if (c.fuzz > 0.0) {
            EXPECT_NEAR(k->ramp().target(1), c.fuzz, 1e-3 * c.fuzz) << c.x;
        }
        if (c.bass > 0.0) {
            EXPECT_NEAR(cornerOf(k->filterCoeff()[1], 44100.0), c.bass, 1e-3 * c.bass) << c.x;
        }
        if (c.treble > 0.0) {
            EXPECT_NEAR(cornerOf(k->filterCoeff()[2], 44100.0), c.treble, 1e-3 * c.treble) << c.x;
        }
    }
    // Treble from 0.95 up opens the low-pass at 44.1 kHz.
    EXPECT_EQ(settled(1.0f)->filterCoeff()[2], 1.0f);
    auto k = settled(0.5f);
    k->setParamTreble(0.95f);
    k->onControlRate();
    EXPECT_EQ(k->filterCoeff()[2], 1.0f);
    EXPECT_NEAR(cornerOf(k->filterCoeff()[0], 44100.0), 6.1249, 1e-3);
    EXPECT_NEAR(cornerOf(k->filterCoeff()[3], 44100.0), 8.1758, 1e-3);
}

// Volume and Fuzz glide to a new value over seven periods of 128 at 44.1 kHz,
// without steps.
TEST(FuzzAce, VolumeAndFuzzGlideOverTheRamp)
{
    auto k = settled(0.5f);
    runMono(*k, silence(2048));
    const float before = k->ramp().currentLane(1);
    k->setParamFuzz(1.0f);
    runMono(*k, silence(128));
    const float first = k->ramp().currentLane(1);
    EXPECT_NEAR(first - before, (k->ramp().target(1) - before) / 7.0f, 1.0f);
    runMono(*k, silence(6 * 128));
    EXPECT_NE(k->ramp().currentLane(1), k->ramp().target(1));
    runMono(*k, silence(128));
    EXPECT_EQ(k->ramp().currentLane(1), k->ramp().target(1));
}

// The DC blocker and the decimator start at the shaped signal's rest value:
// a silent input gives no step when the pedal starts, and the lamp is dark.
TEST(FuzzAce, StartsSilentFromItsRestValue)
{
    auto k = settled(1.0f);
    const auto out = runMono(*k, silence(4096));
    EXPECT_LT(peak(out), 1e-7f);
    EXPECT_EQ(k->displayDriveLamp(), 0.0f);
}

}  // namespace FuzzAce_test
