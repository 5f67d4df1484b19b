// The Wahwah Pedal kernel: the pedal curve and its bend, the frequency limit
// of the resonance with its clamp, the mode shares, the dry law, the mono
// sum on both outputs, the low-pass mode that ignores the level curve, and
// the kernel's own voicing before the component sends its values.
#include "ModulationRig.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/WahWah_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace WahWah_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

class WahKernel : public ::testing::Test {
protected:
    // The frequency coefficient depends on the sample rate and stays 0 until a rate is set, so
    // each test starts with one.
    void SetUp() override { m_aRig.setRate(44100.0f); }
    // Runs one silent block so that values given to the setters reach the ramp targets before a
    // test reads them.
    void tick()
    {
        std::vector<float> l, r;
        m_aRig.runMono(std::vector<float>(128, 0.0f), l, r);
    }
    WahWah& kernel() { return m_aRig.kernel(); }

    AudioThreadMode m_aMode;
    KernelRig<WahWah> m_aRig;
};

TEST_F(WahKernel, PedalCurveRunsFromHeelToToeThroughItsBend)
{
    // The bend moves the middle of the curve by its share of the span: the straight middle of 76
    // and 97.5 is 86.75, and -0.04 x 21.5 = -0.86 gives 85.89. At a quarter the shift is three
    // quarters of that, 81.375 - 0.645 = 80.73, and the ends stay put.
    const struct {
        float p, value;
    } cases[] = {{0.0f, 76.0f}, {0.25f, 80.73f}, {0.5f, 85.89f}, {1.0f, 97.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(WahWah::curve(76.0f, -0.04f, 97.5f, c.p), c.value, 1e-3f) << c.p;
    EXPECT_NEAR(WahWah::curve(97.5f, 0.0f, 76.0f, 1.0f), 76.0f, 1e-4f); // a reversed curve is allowed
}

TEST_F(WahKernel, ResonanceLimitsTheFrequencyCoefficient)
{
    // Toe at note 120 (8372 Hz): f = 1.1928 at 44.1 kHz.
    kernel().setParamPedal(1.0f);
    kernel().setParamPitchMax(1.0f);
    // The limit grows with the resonance r as 0.293 r (r + 1.3075) + 0.7352. At 0.95 that is
    // 1.3636, above the wanted 1.1928, so the frequency passes unchanged. At 0.6 the bracket is
    // 1.9075 and the limit of 1.0705 takes over.
    kernel().setParamResMax(1.0f); // r = 0.95: limit 1.3636
    tick();
    EXPECT_NEAR(kernel().frequencyLimit(), 1.3636f, 1e-4f);
    EXPECT_NEAR(kernel().ramp().target(0), 8372.0f * 6.283f / 44100.0f, 1e-3f);
    kernel().setParamResMax(0.0f); // r = 0.6: limit 1.0705 lowers f
    tick();
    EXPECT_NEAR(kernel().frequencyLimit(), 0.293f * 0.6f * 1.9075f + 0.7352f, 1e-5f);
    EXPECT_FLOAT_EQ(kernel().ramp().target(0), kernel().frequencyLimit());
    EXPECT_NEAR(kernel().ramp().target(1), 2.0f - 2.0f * 0.6f, 1e-6f);
}

TEST_F(WahKernel, FilterModeSplitsIntoHighAndBandPassShares)
{
    kernel().setParamLvlMin(0.0f);
    kernel().setParamLvlMax(0.0f); // level gain 1
    kernel().setParamLvlMid(0.5f);
    // The band share rises over the lower half of the knob as 2x and then stays at 1, while the
    // high share rises over the upper half as 2x - 1. At 0.75 that gives 1 and 0.5.
    const struct {
        float x, high, band;
    } cases[] = {{0.0f, 0, 0}, {0.25f, 0, 0.5f}, {0.5f, 0, 1}, {0.75f, 0.5f, 1}, {1.0f, 1, 1}};
    for (const auto& c : cases) {
        kernel().setParamLpBpHp(c.x);
        tick();
        EXPECT_FLOAT_EQ(kernel().highPassShare(), c.high) << c.x;
        EXPECT_FLOAT_EQ(kernel().bandPassShare(), c.band) << c.x;
        EXPECT_NEAR(kernel().ramp().target(2), c.high, 1e-5f) << c.x;
        EXPECT_NEAR(kernel().ramp().target(3), c.band, 1e-5f) << c.x;
    }
}

TEST_F(WahKernel, DryLawMapsSixtyDecibelsDownToPracticallyNothing)
{
    EXPECT_LT(WahWah::dryGain(0.0f), 1e-8f);
    // Half way is -30 dB, or 0.031623. Taking off the 0.001 of the -60 dB end and rescaling gives
    // (0.031623 - 0.001) / 0.999 = 0.030653, which is how the law reaches practically zero at the
    // bottom.
    EXPECT_NEAR(WahWah::dryGain(0.5f), 0.030653f, 2e-5f);
    EXPECT_NEAR(WahWah::dryGain(1.0f), 1.0f, 1e-5f);
}

TEST_F(WahKernel, BothOutputsCarryTheFilteredSumOfTheInputs)
{
    const std::vector<float> s = sine(700.0, 44100.0, 4096);
    std::vector<float> half(s.size()), zero(s.size(), 0.0f);
    // Halving a float is exact here, so half on both inputs adds up to the same bits as the whole
    // signal on one input and the outputs can be compared for equality.
    for (size_t i = 0; i < s.size(); ++i)
        half[i] = 0.5f * s[i];
    KernelRig<WahWah> other;
    other.setRate(44100.0f);
    std::vector<float> aL(s.size()), aR(s.size()), bL(s.size()), bR(s.size());
    m_aRig.run(s.data(), zero.data(), aL.data(), aR.data(), static_cast<int>(s.size()));
    other.run(half.data(), half.data(), bL.data(), bR.data(), static_cast<int>(s.size()));
    EXPECT_EQ(aL, aR);
    EXPECT_EQ(aL, bL);
    // Two silent outputs would also be equal, so the level is checked too.
    EXPECT_GT(rms(aL, 2048), 0.05);
}

TEST_F(WahKernel, LowPassModeIgnoresTheLevelCurve)
{
    KernelRig<WahWah> louder;
    louder.setRate(44100.0f);
    for (WahWah* k : {&kernel(), &louder.kernel()}) {
        k->setParamLpBpHp(0.0f);
        k->setParamDry(0.0f);
    }
    // The level gain scales only the high and band shares, which are both 0 in this mode, so
    // raising it must not change a single bit.
    louder.kernel().setParamLvlMin(1.0f);
    louder.kernel().setParamLvlMax(1.0f);
    const std::vector<float> s = sine(300.0, 44100.0, 4096);
    std::vector<float> a, b, r;
    m_aRig.runMono(s, a, r);
    louder.runMono(s, b, r);
    EXPECT_EQ(a, b);
}

TEST_F(WahKernel, StartsWithItsOwnVoicing)
{
    KernelRig<WahWah> fresh; // init only: no rate yet, so no frequency
    EXPECT_EQ(fresh.kernel().ramp().target(0), 0.0f);
    tick();
    const float pitch = WahWah::curve(76.0f, -0.04f, 97.5f, 0.65f);
    const float res = WahWah::curve(0.91f, 0.44f, 0.825f, 0.65f);
    EXPECT_NEAR(kernel().ramp().target(0), ExpTable::getFreqFromPitch(pitch) * 6.283f / 44100.0f, 1e-5f);
    EXPECT_NEAR(kernel().ramp().target(1), 2.0f - 2.0f * res, 1e-6f);
    // The level curve is in decibels and is converted afterwards: at pedal 0.65 the straight line
    // gives 8.74 dB and the bend takes off 1.638, leaving about 7.10 dB.
    const float level = ExpTable::getGainFromDB(WahWah::curve(6.4f, -0.5f, 10.0f, 0.65f));
    EXPECT_NEAR(kernel().levelGain(), level, 1e-5f);
    // The target is the band share times the level gain. A band share of 0.86, still below 1, goes
    // with a high share of exactly 0.
    EXPECT_NEAR(kernel().ramp().target(3), 0.86f * level, 1e-5f);
    EXPECT_EQ(kernel().ramp().target(2), 0.0f);
    EXPECT_LT(kernel().ramp().target(4), 1e-8f);
}

} // namespace

}  // namespace WahWah_test
