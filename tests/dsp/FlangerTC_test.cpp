// The three-mode flanger kernel: its line length, the mode cross-fade
// through silence, the intensity and stereo ramps, the LFO smoother caps and
// rate clamp, the base delays, the stereo spread, the input low-pass, tempo
// sync and position lock.
#include "ModulationRig.h"

#include <gtest/gtest.h>

namespace FlangerTC_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class Flanger : public ::testing::Test {
protected:
    void SetUp() override { m_rig.setRate(44100.0f); }
    FlangerTC& k() { return m_rig.kernel(); }
    void run(int frames) { m_rig.runMono(std::vector<float>(frames, 0.1f), m_left, m_right); }

    AudioThreadMode m_aMode;
    FlangerRig m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Flanger, LineHoldsFiftyMillisecondsAndTenFrames)
{
    EXPECT_EQ(FlangerTC::delayFramesFor(44100.0f), 2215);
    EXPECT_EQ(FlangerTC::delayFramesFor(48000.0f), 2410);
    EXPECT_EQ(k().delayFrames(), 2215);
    FlangerTC fresh; // usable at 44.1 kHz from construction, silent without a line
    EXPECT_EQ(fresh.delayFrames(), 0);
    float frame[2] = {0.5f, 0.5f};
    fresh.processStereo(frame);
    EXPECT_TRUE(std::isfinite(frame[0]) && std::isfinite(frame[1]));
}

TEST_F(Flanger, ModeChangeFadesOutOverAThousandFramesAndBackIn)
{
    k().setMode(FlangerTC::eChorus);
    std::vector<float> fade;
    for (int i = 0; i < 2100; ++i) {
        run(1);
        fade.push_back(k().fadeGain());
    }
    EXPECT_EQ(k().modeInEffect(), FlangerTC::eChorus);
    const auto bottom = std::min_element(fade.begin(), fade.end()) - fade.begin();
    EXPECT_NEAR(static_cast<double>(bottom), 999.0, 2.0);
    EXPECT_EQ(fade[bottom], 0.0f);
    EXPECT_NEAR(fade[bottom + 500], 0.5f, 0.01f);
    EXPECT_EQ(fade[2050], 1.0f);
}

TEST_F(Flanger, AskingBackForTheModeInEffectStillFadesThroughSilence)
{
    k().setMode(FlangerTC::eChorus);
    run(300);
    k().setMode(FlangerTC::eFlanger);
    float lowest = 1.0f;
    for (int i = 0; i < 1800; ++i) {
        run(1);
        lowest = std::min(lowest, k().fadeGain());
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(k().modeInEffect(), FlangerTC::eFlanger);
    EXPECT_EQ(k().fadeGain(), 1.0f);
}

TEST_F(Flanger, IntensityAndStereoRampAThousandthPerFrame)
{
    k().setIntensity(1.0f);
    k().setStereo(true);
    run(500);
    EXPECT_NEAR(k().intensity(), 0.5f, 0.002f);
    EXPECT_NEAR(k().stereoAmount(), 0.5f, 0.002f);
    run(502); // a thousand steps of 0.001, and one for the float sum to land
    EXPECT_EQ(k().intensity(), 1.0f);
    run(1000);
    EXPECT_EQ(k().stereoAmount(), 2.0f);
    k().setIntensity(7.0f); // held to 1
    run(5);
    EXPECT_EQ(k().intensity(), 1.0f);
}

TEST_F(Flanger, SmootherCapsAndRateClamp)
{
    const float unit = 6.2831855f / 44100.0f;
    k().setLFORate(5.0f);
    run(1);
    EXPECT_NEAR(k().smootherCoefficient(), 2.0f * unit, 1e-7f); // flanger: 2 Hz cap
    k().setMode(FlangerTC::eChorus);
    run(1100);
    EXPECT_NEAR(k().smootherCoefficient(), 3.28f * unit, 1e-7f); // chorus: 3.28 Hz cap
    k().setLFORate(1.0f);
    run(1);
    EXPECT_NEAR(k().smootherCoefficient(), 1.0f * unit, 1e-7f);
    // 20 Hz: the LFO stops at 10 Hz, the note value follows 20 Hz (a dotted 16 Hz).
    k().setLFORate(20.0f);
    run(1);
    EXPECT_EQ(k().effectiveRate(), 10.0f);
    EXPECT_NEAR(k().noteRate(), 0.5f * 16.0f * 4.0f / 3.0f, 1e-3f);
}

TEST_F(Flanger, WidthZeroHoldsTheBaseDelayOfTheMode)
{
    // reset() starts the LFO smoothers at the LFO level, 0 for width 0.
    k().setWidth(0.0f);
    run(1);
    k().reset();
    run(10);
    EXPECT_NEAR(k().delaySamples(), 0.00139f * 44100.0f, 0.01f);
    k().setMode(FlangerTC::eChorus);
    run(2200);
    k().reset();
    run(10);
    EXPECT_NEAR(k().delaySamples(), 0.0044f * 44100.0f, 0.01f);
}

TEST_F(Flanger, StereoSpreadPutsTheDelayedSignalInOppositePhaseOnTheRight)
{
    k().setIntensity(0.8f);
    const std::vector<float> in = sine(700.0, 44100.0, 8820);
    m_rig.runMono(in, m_left, m_right);
    EXPECT_EQ(m_left, m_right);
    k().setStereo(true);
    m_rig.runMono(in, m_left, m_right);
    double difference = 0.0;
    for (size_t i = 4410; i < in.size(); ++i)
        difference += std::fabs(m_left[i] - m_right[i]);
    EXPECT_GT(difference / 4410.0, 0.01);
}

TEST_F(Flanger, InputLowPassHasTheDcGainOfTheModel)
{
    EXPECT_NEAR(k().dryLowPassGain(), 0.54f, 1e-4f);
}

TEST_F(Flanger, SyncRunsOnNoteValuesAndLocksToThePosition)
{
    k().onBPMChanged(120.0);
    k().setLFORate(1.0f);
    k().setSync(true);
    run(1);
    EXPECT_NEAR(k().effectiveRate(), 1.0f, 1e-4f); // half a cycle per beat at 2 beats/s
    k().onBPMChanged(60.0);
    EXPECT_NEAR(k().effectiveRate(), 0.5f, 1e-4f);
    k().onBPMChanged(0.0); // ignored
    EXPECT_NEAR(k().effectiveRate(), 0.5f, 1e-4f);
    k().setActive(true);
    k().onPositionChanged(1.5, true); // 0.75 of a cycle: the falling half
    run(1);
    EXPECT_FLOAT_EQ(k().getLFOLamp(), 0.0f);
    k().onPositionChanged(0.25, true); // 0.125 of a cycle: the rising half
    run(1);
    EXPECT_FLOAT_EQ(k().getLFOLamp(), 1.0f);
    k().setActive(false);
    EXPECT_EQ(k().getLFOLamp(), 0.0f);
}

TEST_F(Flanger, HugeRateStepsStayBounded)
{
    k().onBPMChanged(1e30);
    k().setSync(true);
    k().setLFORate(10.0f);
    run(100);
    for (float y : m_left)
        ASSERT_TRUE(std::isfinite(y));
}

} // namespace

}  // namespace FlangerTC_test
