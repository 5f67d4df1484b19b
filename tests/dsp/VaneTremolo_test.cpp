// The tremolo kernel: rate law, duty cycle, the Up/Down corners and their
// 150 Hz cap, the stereo mirror, synced rates and texts, position lock, the
// lamp, and the standard parameter list.
#include "ModulationRig.h"

#include "dsp/src/StandardTremolo_DSP.h"

#include <gtest/gtest.h>

#include <string>

namespace VaneTremolo_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

constexpr float c_fRate = 48000.0f;

class Tremolo : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_rig.setRate(c_fRate);
        m_rig.kernel().onBPMChanged(120.0);
        m_rig.kernel().resume();
    }
    VaneTremolo& k() { return m_rig.kernel(); }
    // Runs constant input 1 on both channels for `frames` and returns the
    // right and left outputs (the right is the gain itself).
    void runOnes(int frames)
    {
        m_rig.runMono(std::vector<float>(frames, 1.0f), m_left, m_right);
    }
    float lfoHz() { return k().syncState().m_fPhaseIncrement * c_fRate * 0.5f; }

    AudioThreadMode m_aMode;
    KernelRig<VaneTremolo> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Tremolo, RateLawFromAQuarterToSixteenHertz)
{
    const struct { float x; float hz; } cases[] = {{0.0f, 0.2555f}, {0.5f, 2.044f}, {1.0f, 16.35f}};
    for (const auto& c : cases) {
        k().setParamRate(c.x);
        runOnes(1);
        EXPECT_NEAR(lfoHz(), c.hz, c.hz * 2e-3) << c.x;
    }
}

TEST_F(Tremolo, WidthSetsTheShareOfTheHighPart)
{
    // Fast edges and full depth: the gain is a square wave between 0 and 1.
    k().setParamIntens(1.0f);
    k().setParamUp(0.0f);
    k().setParamDown(0.0f);
    k().setParamRate(0.5f);
    const struct { float x; double high; } cases[] = {{0.0f, 0.9}, {0.5f, 0.5}, {1.0f, 0.1}};
    for (const auto& c : cases) {
        k().setParamWidth(c.x);
        runOnes(48000 * 4); // about 8 cycles
        int high = 0;
        for (float g : m_right)
            high += g > 0.5f;
        EXPECT_NEAR(high / static_cast<double>(m_right.size()), c.high, 0.02) << c.x;
    }
}

TEST_F(Tremolo, IntensityZeroPassesTheInputOnceTheGainHasRisen)
{
    k().setParamIntens(0.0f);
    runOnes(48000);
    // The smoother settles within a step too small to move the float gain
    // (under the audio thread's rounding toward minus infinity): -0.002 dB.
    EXPECT_NEAR(m_right.back(), 1.0f, 2e-4f);
    EXPECT_EQ(m_left.back(), m_right.back());
    EXPECT_LT(m_right.front(), 0.01f); // started from silence after resume
}

TEST_F(Tremolo, UpAndDownCornersFollowTheRateUpTo150Hz)
{
    // The per-sample smoothing coefficient after an edge: (1 - g1) / (1 - g0)
    // = 1 - c on a rise towards 1.
    const auto riseCoefficient = [this](float rate, float up) {
        k().setParamIntens(1.0f);
        k().setParamRate(rate);
        k().setParamUp(up);
        k().setParamDown(0.0f);
        k().setParamWidth(0.5f);
        runOnes(96000);
        for (size_t i = 1; i + 1 < m_right.size(); ++i) {
            if (m_right[i - 1] < 0.01f && m_right[i] > m_right[i - 1] + 1e-4f)
                return 1.0 - (1.0 - m_right[i + 1]) / (1.0 - m_right[i]);
        }
        return -1.0;
    };
    const double unit = 6.283 / c_fRate;
    // 16.35 Hz x 32 = 523 Hz: capped at 150 Hz.
    EXPECT_NEAR(riseCoefficient(1.0f, 0.0f), 150.0 * unit, 150.0 * unit * 0.01);
    // 2.044 Hz x 2^((60 - 47.5)/12) = 4.2 Hz.
    EXPECT_NEAR(riseCoefficient(0.5f, 0.5f), 2.044 * std::pow(2.0, 12.5 / 12.0) * unit, 0.02 * unit);
}

TEST_F(Tremolo, StereoMirrorsTheLeftEnvelope)
{
    k().setParamIntens(1.0f);
    k().setParamStereo(true);
    runOnes(20000);
    bool sawBothEnds = false;
    for (size_t i = 0; i < m_right.size(); ++i) {
        ASSERT_NEAR(m_left[i] + m_right[i], 1.0f, 1e-5f) << i;
        sawBothEnds |= m_right[i] > 0.99f;
    }
    EXPECT_TRUE(sawBothEnds);
}

TEST_F(Tremolo, SyncedAt120BpmAQuarterRunsOneCyclePerBeat)
{
    std::string text;
    k().setParamTempoSync(true);
    k().setParamRate(0.5f);
    runOnes(1);
    k().getRateString(0.5f, text);
    EXPECT_EQ(text, "1/4");
    EXPECT_NEAR(k().syncState().m_fPhaseIncrement, 4.0f / c_fRate, 1e-5f / c_fRate);
    k().onBPMChanged(90.0);
    EXPECT_NEAR(k().syncState().m_fPhaseIncrement, 3.0f / c_fRate, 1e-5f / c_fRate);
    k().onBPMChanged(0.0); // ignored
    k().onBPMChanged(-60.0);
    EXPECT_NEAR(k().syncState().m_fPhaseIncrement, 3.0f / c_fRate, 1e-5f / c_fRate);
}

TEST_F(Tremolo, RateTextsFreeAndAlongTheSyncedRange)
{
    std::string text;
    k().getRateString(0.5f, text);
    EXPECT_EQ(text, "2.04 Hz");
    k().getRateString(1.0f, text);
    EXPECT_EQ(text, "16.35 Hz");
    k().setParamTempoSync(true);
    const struct { float x; const char* text; } cases[] = {
        {0.0f, "2/1"},      {0.0366f, "1/1."},  {0.0782f, "2/1T"}, {0.1199f, "1/1"},   {0.2032f, "1/2."},
        {0.2449f, "1/1T"},  {0.2866f, "1/2"},   {0.3699f, "1/4."}, {0.4116f, "1/2T"},  {0.4532f, "1/4"},
        {0.5366f, "1/8."},  {0.5782f, "1/4T"},  {0.6199f, "1/8"},  {0.7032f, "1/16."}, {0.7449f, "1/8T"},
        {0.7866f, "1/16"},  {0.8699f, "1/32."}, {0.9116f, "1/16T"}, {0.9532f, "1/32"}, {1.0f, "1/32"},
    };
    for (const auto& c : cases) {
        k().getRateString(c.x, text);
        EXPECT_EQ(text, c.text) << c.x;
    }
}

TEST_F(Tremolo, PositionLocksThePhaseOnlyWhenSyncedAndPlaying)
{
    k().setParamRate(0.5f);
    runOnes(1000);
    const float phase = k().syncState().m_fPhase;
    k().onPositionChanged(2.25, true); // not synced
    EXPECT_EQ(k().syncState().m_fPhase, phase);
    k().setParamTempoSync(true);
    runOnes(1);
    const float synced = k().syncState().m_fPhase;
    k().onPositionChanged(2.25, false); // stopped
    EXPECT_EQ(k().syncState().m_fPhase, synced);
    k().onPositionChanged(2.25, true); // one cycle per beat: a quarter cycle in
    EXPECT_NEAR(k().syncState().m_fPhase, 0.5f, 1e-4f);
}

TEST_F(Tremolo, LampBlinksAtSlowRatesAndFlickersAtFastOnes)
{
    k().setParamTempoSync(true);
    k().setParamRate(0.2866f); // 1/2: half a cycle per beat, 1 Hz
    std::vector<float> lamps;
    for (int i = 0; i < 96; ++i) {
        runOnes(500);
        lamps.push_back(k().displayLfoLamp());
    }
    EXPECT_NEAR(*std::min_element(lamps.begin(), lamps.end()), 0.0f, 1e-6f);
    EXPECT_NEAR(*std::max_element(lamps.begin(), lamps.end()), 1.0f, 1e-6f);
    k().setParamRate(0.4532f); // 1/4: 2 Hz
    lamps.clear();
    for (int i = 0; i < 96; ++i) {
        runOnes(500);
        lamps.push_back(k().displayLfoLamp());
    }
    EXPECT_NEAR(*std::min_element(lamps.begin(), lamps.end()), 0.325f, 1e-5f);
    EXPECT_NEAR(*std::max_element(lamps.begin(), lamps.end()), 0.825f, 1e-5f);
    k().suspend();
    EXPECT_EQ(k().displayLfoLamp(), 0.0f);
}

TEST(StandardTremolo, ParameterListSendsToTheKernel)
{
    StandardTremolo* effect = new StandardTremolo();
    ASSERT_TRUE(effect->init());
    ASSERT_EQ(effect->getNumParams(), 7u);
    const char* ids[] = {"rt", "int", "snc", "st", "wd", "up", "dwn"};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(effect->getParameter(i)->m_strID, ids[i]);
    std::string text;
    effect->getParamUnit(2, text);
    EXPECT_EQ(text, std::string(1, '\2'));
    effect->getParamAsString(2, text);
    EXPECT_EQ(text, "0.00");
    effect->setParam(2, 1.0f); // Tempo Sync on: the rate reads as a note value
    effect->getParamAsString(0, text);
    EXPECT_EQ(text, "1/4");
    effect->getParamAsString(3, text);
    EXPECT_EQ(text, "off");
    effect->deInit();
    delete effect;
}

} // namespace

}  // namespace VaneTremolo_test
