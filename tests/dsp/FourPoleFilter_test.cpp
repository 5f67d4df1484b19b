// The ProFilter kernel: its DC gain, the mode and slope weights, the
// resonance map with its step, the coefficient limits, when the damping
// follows a new resonance, the low- and high-pass shapes, the fade-in after
// resume, and a long run of loud noise at full resonance staying bounded.
#include "ModulationRig.h"
#include "ToneGain.h"

#include "dsp/src/FourPoleFilter_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace FourPoleFilter_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

class ProFilterKernel : public ::testing::Test {
protected:
    void SetUp() override { m_aRig.setRate(44100.0f); }

    void set(float cutoff, float resonance, float mode, float slope)
    {
        FourPoleFilter& k = m_aRig.kernel();
        k.setParamCutOff(cutoff);
        k.setParamResonance(resonance);
        k.setParamCrossFadeLBH(mode);
        k.setParamCrossFade24(slope);
    }
    // Runs `periods` control periods of a constant input; returns the last left output.
    float settle(int periods, float input = 0.0f)
    {
        std::vector<float> l, r;
        m_aRig.runMono(std::vector<float>(128 * periods, input), l, r);
        return l.back();
    }
    double gainAt(double hz)
    {
        return toneGain(
            [this](float x) {
                float l = 0.0f, r = 0.0f;
                m_aRig.run(&x, &x, &l, &r, 1);
                return l;
            },
            2.0 * M_PI * hz / 44100.0, 8000);
    }
    FourPoleFilter& kernel() { return m_aRig.kernel(); }

    AudioThreadMode m_aMode;
    KernelRig<FourPoleFilter> m_aRig;
};

TEST_F(ProFilterKernel, LowPassPassesDcAtUnityLessTheRoundingOfItsScales)
{
    set(0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(settle(400, 0.5f), 0.5f * 0.999192f, 2e-4f);
}

TEST_F(ProFilterKernel, ModeAndSlopeWeighTheSixOutputs)
{
    const struct {
        float m, s;
        float lp2, lp4, bp2, bp4, hp2, hp4;
    } cases[] = {
        {0.0f, 0.0f, 0.316f, 0, 0, 0, 0, 0},
        {0.0f, 1.0f, 0, 0.316f, 0, 0, 0, 0},
        {0.25f, 0.5f, 0.079f, 0.079f, -0.079f, -0.079f, 0, 0},
        {0.5f, 0.0f, 0, 0, -0.316f, 0, 0, 0},
        {0.75f, 0.25f, 0, 0, -0.1185f, -0.0395f, 0.1185f, 0.0395f},
        {1.0f, 1.0f, 0, 0, 0, 0, 0, 0.316f},
    };
    for (const auto& c : cases) {
        set(0.5f, 0.0f, c.m, c.s);
        settle(1);
        const ParamRamp8& ramp = kernel().ramp();
        const float expected[6] = {c.lp2, c.lp4, c.bp2, c.bp4, c.hp2, c.hp4};
        const int lanes[6] = {2, 3, 4, 5, 6, 7};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(ramp.target(lanes[i]), expected[i], 1e-6f) << "mode " << c.m << " slope " << c.s << " weight " << i;
    }
}

TEST_F(ProFilterKernel, ResonanceMapStepsDownAtThreeQuarters)
{
    const struct {
        float x, r;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 0.4f}, {0.3f, 0.6f}, {0.5f, 0.725f}, {0.749f, 0.8806f}, {0.75f, 0.865f}, {1.0f, 0.94f}};
    for (const auto& c : cases)
        EXPECT_NEAR(FourPoleFilter::resonanceOf(c.x), c.r, 1e-4f) << c.x;
}

TEST_F(ProFilterKernel, CoefficientsAreTunedAndHeldAtTheirLimits)
{
    set(0.5f, 0.0f, 0.0f, 0.0f); // 707 Hz: below both limits
    settle(1);
    const float w = 50.0f * std::sqrt(200.0f) * 6.283f / 44100.0f;
    EXPECT_NEAR(kernel().ramp().target(0), 2.0f * std::sin(w / 2.0f), 1e-4f);
    EXPECT_NEAR(kernel().ramp().target(1), 2.0f * std::sin(w / 2.0f), 1e-4f);

    set(1.0f, 0.0f, 0.0f, 0.0f); // 10 kHz: 2 sin(w/2) = 1.307 over the limit 0.7352 of k = 0
    settle(1);
    EXPECT_NEAR(kernel().ramp().target(0), 0.7352f, 1e-6f);
    EXPECT_NEAR(kernel().ramp().target(1), 0.7352f, 1e-6f);
}

TEST_F(ProFilterKernel, DampingFollowsARisingLimitAtOnceAndAFallingOneAtTheRampEnd)
{
    set(1.0f, 0.0f, 0.0f, 0.0f);
    settle(20);
    EXPECT_EQ(kernel().dampingLane(0), -2.0f);

    kernel().setParamResonance(1.0f); // both limits rise with k
    settle(1);
    const float k = kernel().feedbackAmount();
    EXPECT_NEAR(k, 0.893f, 2e-3f);
    EXPECT_FLOAT_EQ(kernel().dampingLane(0), 2.0f * k - 2.0f);
    EXPECT_FLOAT_EQ(kernel().dampingLane(2), 1.6f * k - 2.0f);
    EXPECT_FLOAT_EQ(kernel().coupling(), 1.6f * k - 2.0f);
    settle(10);

    kernel().setParamResonance(0.0f); // the limits fall below the coefficients in use
    settle(1);
    EXPECT_FLOAT_EQ(kernel().dampingLane(0), 2.0f * k - 2.0f);
    settle(6);
    EXPECT_FLOAT_EQ(kernel().dampingLane(0), 2.0f * k - 2.0f); // seven ticks: still ramping
    settle(1);
    EXPECT_EQ(kernel().dampingLane(0), -2.0f);
    EXPECT_EQ(kernel().dampingLane(3), -2.0f);
    EXPECT_FLOAT_EQ(kernel().coupling(), 1.6f * k - 2.0f); // changes only with a rising limit
}

// Sections B, C and D take A's outputs at gain qB = 2 - 1.6k: without
// resonance the 4-pole outputs pass their band at about twice A's level.
TEST_F(ProFilterKernel, FourPoleLowAndHighPassesCutTheFarSide)
{
    set(0.5f, 0.0f, 0.0f, 1.0f); // 4-pole low-pass at 707 Hz
    settle(20);
    EXPECT_NEAR(gainAt(100.0), 2.0, 0.1) << "low-pass";
    EXPECT_LT(gainAt(5000.0), 0.01) << "low-pass";
    set(0.5f, 0.0f, 1.0f, 1.0f); // 4-pole high-pass
    settle(20);
    EXPECT_LT(gainAt(100.0), 0.01) << "high-pass";
    EXPECT_NEAR(gainAt(5000.0), 2.0, 0.4) << "high-pass";
    set(0.5f, 0.0f, 1.0f, 0.0f); // 2-pole high-pass
    settle(20);
    EXPECT_LT(gainAt(100.0), 0.05) << "2-pole high-pass";
    EXPECT_NEAR(gainAt(5000.0), 1.0, 0.2) << "2-pole high-pass";
}

TEST_F(ProFilterKernel, ResumeFadesTheOutputInFromSilence)
{
    set(0.5f, 0.5f, 0.25f, 0.5f);
    settle(20);
    kernel().resume();
    float l = 0.0f, r = 0.0f, x = 0.2f;
    m_aRig.run(&x, &x, &l, &r, 1);
    const ParamRamp8& ramp = kernel().ramp();
    for (int lane = 0; lane < 8; ++lane)
        EXPECT_FLOAT_EQ(ramp.currentLane(lane), ramp.step(lane / 4).lane(lane % 4)) << lane;
}

TEST_F(ProFilterKernel, TenSecondsOfFullScaleNoiseAtFullResonanceStayBounded)
{
    set(1.0f, 1.0f, 0.0f, 0.0f);
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> in(44100), l, r;
    float peak = 0.0f;
    for (int second = 0; second < 10; ++second) {
        for (float& x : in)
            x = dist(gen);
        m_aRig.runMono(in, l, r);
        for (float y : l) {
            ASSERT_TRUE(std::isfinite(y));
            peak = std::max(peak, std::fabs(y));
        }
    }
    EXPECT_LT(peak, 20.0f);
}

} // namespace

}  // namespace FourPoleFilter_test
