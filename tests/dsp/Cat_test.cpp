#include "dsp/src/Cat_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace Cat_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

std::unique_ptr<Cat> settled(float x, float rate = 44100.0f)
{
    auto k = newDrive<Cat>(rate);
    setAllKnobs(*k, x);
    k->onControlRate();
    return k;
}

void set(Cat& k, void (Cat::*setter)(float), float x)
{
    (k.*setter)(x);
    k.onControlRate();
}

} // namespace

TEST(Cat, SettersGiveTheirGainsAndCorners)
{
    const struct {
        float x;
        double volume, balls, filter, bass, treble;
    } cases[] = {{0.0f, 0.0, -0.99, 19912.0, 6208.0, 466.16},
                 {0.5f, 0.041077, 0.0, 3520.0, 14.549, 2637.0},
                 {1.0f, 0.45185, 99.0, 622.25, 6.12, -1.0}};
    for (const auto& c : cases) {
        auto k = settled(c.x, 192000.0f);
        EXPECT_NEAR(k->ramp().target(2), c.volume, 1e-3 * c.volume + 1e-9) << c.x;
        EXPECT_NEAR(k->ramp().target(3), c.volume * c.balls, 1e-3 * std::fabs(c.volume * c.balls) + 1e-9) << c.x;
        EXPECT_NEAR(cornerOf(k->bandFrequency()[2], 192000.0), c.filter, 1e-3 * c.filter) << c.x;
        EXPECT_NEAR(cornerOf(k->onePoleCoeff()[1], 192000.0), c.bass, 2e-3 * c.bass) << c.x;
        if (c.treble > 0.0) {
            EXPECT_NEAR(cornerOf(k->bandFrequency()[0], 192000.0), c.treble, 1e-3 * c.treble) << c.x;
        }
    }
    auto k = settled(0.5f);
    // The clip scale stays, the fixed corners follow the rate.
    EXPECT_EQ(k->ramp().target(0), Cat::c_fClipScale);
    EXPECT_NEAR(cornerOf(k->onePoleCoeff()[2], 44100.0), 7.2838, 1e-3);
    EXPECT_NEAR(cornerOf(k->onePoleCoeff()[3], 44100.0), 8.1758, 1e-3);
    // Treble stops at 1.2039047; Balls moves its low-pass only above 0.5.
    set(*k, &Cat::setParamTreble, 1.0f);
    EXPECT_EQ(k->bandFrequency()[0], 1.2039047f);
    for (float balls : {0.0f, 0.5f})
        EXPECT_NEAR((set(*k, &Cat::setParamBalls, balls), cornerOf(k->bandFrequency()[3], 44100.0)), 98.0, 0.01);
    EXPECT_NEAR((set(*k, &Cat::setParamBalls, 0.75f), cornerOf(k->bandFrequency()[3], 44100.0)), 30.87, 0.01);
    EXPECT_NEAR((set(*k, &Cat::setParamBalls, 1.0f), cornerOf(k->bandFrequency()[3], 44100.0)), 9.72, 0.01);
}

// Distortion narrows the gain stage's band and moves it down; Tone moves it
// up; the band gain is (10^(3 s) - 1) x damping x the clip scale.
TEST(Cat, DistortionAndToneShapeTheGainStage)
{
    auto k = newDrive<Cat>(96000.0f);
    set(*k, &Cat::setParamDistortion, 0.0f);
    EXPECT_EQ(k->ramp().target(1), 0.0f);
    EXPECT_FLOAT_EQ(k->bandDamping()[1], 2.0f);
    EXPECT_NEAR(k->bandFrequency()[1], 0.7352f, 1e-6f); // held by the limit
    set(*k, &Cat::setParamDistortion, 1.0f);
    EXPECT_NEAR(k->bandDamping()[1], 0.7f, 1e-5f);
    EXPECT_NEAR(k->ramp().target(1), 999.0 * 0.7 * Cat::c_fClipScale, 50.0);
    set(*k, &Cat::setParamTone, 0.0f);
    EXPECT_NEAR(cornerOf(k->bandFrequency()[1], 96000.0), 277.2, 0.3);
    set(*k, &Cat::setParamTone, 1.0f);
    EXPECT_NEAR(cornerOf(k->bandFrequency()[1], 96000.0), 1108.7, 1.0);
    // Out of range Distortion counts as 0.
    set(*k, &Cat::setParamDistortion, -0.5f);
    EXPECT_EQ(k->ramp().target(1), 0.0f);
}

// Balls 0.5 adds nothing: the output is the Filter branch alone.
TEST(Cat, BallsAtHalfAddsNothing)
{
    auto k = settled(0.5f);
    EXPECT_EQ(k->ramp().target(3), 0.0f);
}

}  // namespace Cat_test
