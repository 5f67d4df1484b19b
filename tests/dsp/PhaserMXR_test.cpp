// The Vizoda Rive kernel: rate law and its 26 synced note values, the
// frequency law, the input scale, the wet sign by stage parity and Invert,
// the faded stage-count change, the held all-pass coefficient, texts.
#include "ModulationRig.h"

#include "dsp/src/StandardPhaserMXR_DSP.h"

#include <gtest/gtest.h>

#include <string>

namespace PhaserMXR_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class Mxr : public ::testing::Test {
protected:
    // The rate goes in before the tempo and the resume. It is not done in SetUp, so a test can
    // pick its own rate.
    void start(float rate = 48000.0f)
    {
        m_rig.setRate(rate);
        m_rig.kernel().onBPMChanged(120.0);
        m_rig.kernel().resume();
    }
    PhaserMXR& k() { return m_rig.kernel(); }
    // Feeds silence, so a test can let control periods pass; 128 frames make one tick.
    void run(int frames) { m_rig.runMono(std::vector<float>(frames, 0.0f), m_left, m_right); }

    // Declared ahead of m_rig, so it is constructed before the kernel and destroyed after it.
    AudioThreadMode m_aMode;
    KernelRig<PhaserMXR> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Mxr, RateLawAndItsTwentySixNoteValues)
{
    start();
    const struct { float x; float hz; } rates[] = {{0.0f, 1.0f / 30.0f}, {0.1f, 1.0f / 7.0f}, {0.4f, 1.0f / 1.1f},
                                                   {0.5f, 1.071f},       {0.9f, 3.721f},      {1.0f, 9.756f}};
    for (const auto& r : rates)
        EXPECT_NEAR(PhaserMXR::freeRate(r.x), r.hz, r.hz * 1e-3f) << r.x;

    k().setParamSync(true);
    run(128);
    const char* expected[] = {"16/1", "8/1.", "16/1T", "8/1", "4/1.", "8/1T", "4/1", "2/1.", "4/1T",
                              "2/1",  "1/1.", "2/1T",  "1/1", "1/2.", "1/1T", "1/2", "1/4.", "1/2T",
                              "1/4",  "1/8.", "1/4T",  "1/8", "1/16.", "1/8T", "1/16", "1/32."};
    // Keeps a text only when it differs from the last one kept. A note value that came back
    // further up the range would be stored twice and break the count of 26.
    std::vector<std::string> seen;
    std::string text;
    for (int i = 0; i <= 20000; ++i) {
        k().getRateString(static_cast<float>(i) / 20000.0f, text);
        if (seen.empty() || seen.back() != text)
            seen.push_back(text);
    }
    // Fatal on a mismatch, because the loop below indexes seen up to 25.
    ASSERT_EQ(seen.size(), 26u);
    for (size_t i = 0; i < 26; ++i)
        EXPECT_EQ(seen[i], expected[i]) << i;

    // x = 0.9 synced: 1/8, two cycles per beat.
    k().setParamRate(0.9f);
    run(128);
    EXPECT_NEAR(k().syncState().m_fCyclesPerBeat, 2.0f, 1e-4f);
    k().setParamSync(false);
    run(128);
    k().getRateString(0.5f, text);
    EXPECT_EQ(text, "1.07 Hz");
}

TEST_F(Mxr, FrequencyLawThroughTheAllPassCoefficient)
{
    start(48000.0f);
    const struct { float m; float hz; } cases[] = {
        {2.8258f, 182.0f}, {3.0604f, 891.0f}, {3.145f, 1872.0f}, {3.2296f, 3173.0f}, {3.4642f, 6142.0f}};
    for (const auto& c : cases) {
        // Solves a = 2 pi f / fs - 1 for f. At 182 Hz and 48 kHz, a is about -0.976, and adding 1
        // and scaling by fs / 2 pi gives 182 back.
        const float hz = (k().allPassCoefficient(c.m) + 1.0f) * 48000.0f / 6.28318548f;
        EXPECT_NEAR(hz, c.hz, c.hz * 0.01f) << c.m;
    }
    // Below 22.05 kHz the law would leave the stable range: held at 0.99.
    m_rig.setRate(16000.0f);
    // 6142 Hz at 16 kHz would give 2.41 - 1 = 1.41, so the limit must take hold.
    EXPECT_EQ(k().allPassCoefficient(3.4642f), PhaserMXR::c_fMaxAllPass);
    EXPECT_LT(k().allPassCoefficient(3.4642f), 1.0f);
}

TEST_F(Mxr, DryOnlyIsTheScaledLowPassedInput)
{
    start();
    k().setParamDryWet(0.0f);
    // A constant input passes a low-pass unchanged once it has settled, so the last of the 9600
    // frames shows the input scale alone: 0.25 x 1.862 = 0.4655.
    const std::vector<float> in(9600, 0.25f);
    m_rig.runMono(in, m_left, m_right);
    EXPECT_NEAR(m_left.back(), 0.25f * 1.86208713f, 1e-4f);
    EXPECT_NEAR(m_right.back(), 0.25f * 1.86208713f, 1e-4f);
}

TEST_F(Mxr, WetSignFollowsStageParityAndInvert)
{
    start();
    // An odd count flips the wet sign and Invert flips it again, so 5 stages with Invert are back
    // at +0.5. The feedback sign follows parity alone: Invert leaves it as it was.
    const struct { unsigned stages; bool invert; float wet; float feedback; } cases[] = {
        {4, false, 0.5f, -0.4006f}, {5, false, -0.5f, 0.4006f}, {4, true, -0.5f, -0.4006f},
        {5, true, 0.5f, 0.4006f},   {2, false, 0.5f, -0.4006f}, {8, false, 0.5f, -0.4006f},
    };
    for (const auto& c : cases) {
        k().setParamNotches(c.stages);
        k().setParamInvert(c.invert);
        // Twenty ticks outlast the fade-out, the switch of the count and the return of the wet
        // target; read sooner, the target could still belong to the fade.
        run(128 * 20);
        EXPECT_EQ(k().innerStages(), static_cast<int>(c.stages) - 2);
        EXPECT_NEAR(k().ramp().target(PhaserMXR::eWet), c.wet, 1e-6f) << c.stages << c.invert;
        EXPECT_NEAR(k().ramp().target(PhaserMXR::eFeedback), c.feedback, 1e-4f) << c.stages << c.invert;
    }
    // Stage counts are held to 2 .. 8.
    k().setParamNotches(0);
    run(128 * 20);
    EXPECT_EQ(k().innerStages(), 0);
    k().setParamNotches(50);
    run(128 * 20);
    EXPECT_EQ(k().innerStages(), 6);
}

TEST_F(Mxr, StageChangeFadesTheWetSignalOutAndBackIn)
{
    start();
    run(128 * 10);
    ASSERT_FLOAT_EQ(k().ramp().currentLane(PhaserMXR::eWet), 0.5f);
    k().setParamNotches(5);
    std::vector<float> wet;
    // -1 stands for not switched yet; only the first tick that shows 5 - 2 = 3 inner stages is
    // stored.
    int switchedAt = -1;
    for (int tick = 0; tick < 20; ++tick) {
        run(128);
        wet.push_back(k().ramp().currentLane(PhaserMXR::eWet));
        if (switchedAt < 0 && k().innerStages() == 3)
            switchedAt = tick;
    }
    // Counted from zero, so the new count shows after the ninth run, one tick after the wet level
    // has reached 0.
    EXPECT_EQ(switchedAt, 8); // 20 ms at 48 kHz: 8 ticks
    EXPECT_NEAR(wet[switchedAt - 1], 0.0f, 1e-6f);
    EXPECT_NEAR(wet.back(), -0.5f, 1e-6f); // back in, inverted by the odd count
    // The same count again does nothing.
    k().setParamNotches(5);
    // One tick is enough here: a fade started again would pull the level away from -0.5.
    run(128);
    EXPECT_NEAR(k().ramp().currentLane(PhaserMXR::eWet), -0.5f, 1e-6f);
}

TEST_F(Mxr, DepthZeroHoldsTheBreakFrequencyAndRotateHalfGivesEqualChannels)
{
    start();
    k().setParamDepth(0.0f);
    k().setParamRotate(0.5f);
    run(128);
    // With no span the sweep stays at its low end, 3.145, which the frequency law above puts at
    // 1872 Hz.
    EXPECT_EQ(k().sweepSpan(), 0.0f);
    EXPECT_NEAR(k().sweepLow(), 3.145f, 1e-6f);
    const std::vector<float> in = sine(700.0, 48000.0, 4800);
    m_rig.runMono(in, m_left, m_right);
    // Compares the vectors sample by sample with no tolerance, so both channels must go through
    // identical arithmetic.
    EXPECT_EQ(m_left, m_right);
}

TEST(MxrTexts, NotchBandsRotateAndDryWet)
{
    // Seven equal bands, 2 + floor(7 x): the first edge is 1/7 = 0.14286, between 0.1428 and
    // 0.1429. At x = 1 the formula would give 9, and the text stays at 8.
    const struct { float x; const char* text; } bands[] = {
        {0.0f, "2"}, {0.1428f, "2"}, {0.1429f, "3"}, {0.26f, "3"}, {0.5f, "5"}, {0.8572f, "8"}, {1.0f, "8"}};
    std::string text;
    for (const auto& b : bands) {
        PhaserMXR::getNotchesString(b.x, text);
        EXPECT_EQ(text, b.text) << b.x;
    }
    PhaserMXR::getRotateString(0.75f, text);
    EXPECT_EQ(text, "+90 deg");
    PhaserMXR::getDryWetString(0.5f, text);
    EXPECT_EQ(text, " 50 % Dry /  50 % Wet");
}

TEST(StandardPhaserMXR, ParameterListDefaultsAndNotchBands)
{
    StandardPhaserMXR* effect = new StandardPhaserMXR();
    ASSERT_TRUE(effect->init());
    // Fatal on a mismatch, since parameters 4 and 6 are addressed by index below.
    ASSERT_EQ(effect->getNumParams(), 9u);
    EXPECT_FLOAT_EQ(effect->getParameter(4)->m_fDefaultValue, 0.4217f);
    std::string text;
    // 7 x 0.3 = 2.1 lies in the third band, hence 4 stages.
    effect->setParam(6, 0.3f);
    effect->getParamAsString(6, text);
    EXPECT_EQ(text, "4");
    effect->getParamUnit(0, text);
    // The unit is a single character with code 8, not printable text, so it is compared as a
    // string of length one.
    EXPECT_EQ(text, std::string(1, '\x08'));
    effect->deInit();
    delete effect;
}

} // namespace

}  // namespace PhaserMXR_test
