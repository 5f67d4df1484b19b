// The psychedelic delay kernel: the line, the plain delay it gives without
// pitch shift, the tap geometry of pitch shift and reverse, the stereo
// switches, cross feedback, the mix law, note values, tempo sync and texts.
#include "DelayKernelRig.h"

#include "dsp/src/DidavuRiredud_DSP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace DidavuRiredud_test {

using namespace korvane_test;
using QZ::DSP::DidavuRiredud;

namespace {

class DidavuRiredudTest : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }

    // Wet only, no feedback, no pitch shift.
    static void plain(DidavuRiredud& k, float delay)
    {
        k.setParamDelay(delay);
        k.setParamWet(1.0f);
        k.setParamFeedback(0.0f);
        k.setParamCross(0.0f);
        k.setParamPitch(0.5f);
        k.setParamDetune(0.5f);
        k.setParamStereoDelay(0.0f);
    }

    // Delay Time x for t milliseconds.
    static float delaySetting(double ms) { return static_cast<float>((ms - 10.0) / 1990.0); }
};

} // namespace

TEST_F(DidavuRiredudTest, TheLineHoldsSixSecondsAsAPowerOfTwo)
{
    EXPECT_EQ(DidavuRiredud::lineFramesFor(44100.0f), 524288);
    EXPECT_EQ(DidavuRiredud::lineFramesFor(48000.0f), 524288);
    EXPECT_EQ(DidavuRiredud::lineFramesFor(88200.0f), 1048576);
    EXPECT_EQ(DidavuRiredud::lineFramesFor(96000.0f), 1048576);
    DelayRig<DidavuRiredud> rig(96000.0f);
    EXPECT_EQ(rig->lineFrames(), 1048576);
    EXPECT_EQ(rig.memory().size(), 2u * 1048576u);
}

TEST_F(DidavuRiredudTest, WithoutPitchShiftTheWetSignalIsTheDelayedInput)
{
    DelayRig<DidavuRiredud> rig(48000.0f);
    plain(*rig, 0.5f); // 1005 ms: 48240 samples
    rig.ticks(20);
    EXPECT_NEAR(rig->leftRatio(), 1.0f, 2e-6f);
    rig->resume(); // taps restart at the settled geometry
    const int frames = 150000;
    const std::vector<float> x = sine(50.0, 48000.0, frames, 0.5f);
    const tStereo out = rig.run(x);
    const int delay = 48240 + 1;
    double worst = 0.0;
    for (int i = delay + 100; i < frames; ++i) {
        const double expected = 0.99985 * x[i - delay];
        worst = std::max(worst, std::fabs(out.left[i] - expected));
        worst = std::max(worst, std::fabs(out.right[i] - expected));
    }
    EXPECT_LT(worst, 2e-3);
    EXPECT_EQ(peak(out.left, 0, delay - 2), 0.0f); // nothing before the delay
}

TEST_F(DidavuRiredudTest, PitchShiftAndReverseSetTheTapGeometry)
{
    DelayRig<DidavuRiredud> rig(44100.0f);
    plain(*rig, delaySetting(1000.0));
    const float spms = 44.1f;
    struct tCase {
        float pitch;  // setting
        bool reverse;
        float rate;     // left tap rate
        float restart;  // ms
        float cycle;    // seconds per window cycle (-1 .. 1)
    } cases[] = {
        {0.5f, true, 2.0f, 0.0f, 0.5f},          // most recent second backwards
        {1.0f, false, -1.0f, 2000.0f, 1.0f},     // +12: from twice the delay down to 0
        {0.0f, false, 0.5f, 500.0f, 1.0f},       // -12: sweep 250 ms either side
    };
    for (const tCase& c : cases) {
        rig->setParamPitch(c.pitch);
        rig->setParamReverse(c.reverse);
        rig.ticks(20);
        EXPECT_NEAR(rig->current(DidavuRiredud::eRateTap0), c.rate, 1e-4f) << c.pitch;
        EXPECT_NEAR(rig->restartDelay(0), c.restart * spms, 0.5f) << c.pitch;
        EXPECT_NEAR(2.0f / rig->phaseStep(0) / 44100.0f, c.cycle, 1e-4f) << c.pitch;
    }
}

TEST_F(DidavuRiredudTest, ReversedTapsPlayTheRecentPastBackwards)
{
    for (bool reverse : {true, false}) {
        DelayRig<DidavuRiredud> rig(44100.0f);
        plain(*rig, delaySetting(1000.0));
        rig->setParamReverse(reverse);
        rig.ticks(20);
        rig->resume(); // both windows restart at phase 0
        // A rising ramp; around the middle of each cycle one tap plays alone
        // (its window at 0.9999, the other at or below 0).
        std::vector<float> ramp(115000);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i) / 44100.0f;
        const tStereo out = rig.run(ramp);
        for (int centre : {66150, 110250}) {
            int falling = 0;
            for (int i = centre - 90; i <= centre + 90; ++i)
                falling += out.left[i] < out.left[i - 1];
            EXPECT_EQ(falling, reverse ? 181 : 0) << centre;
        }
    }
}

TEST_F(DidavuRiredudTest, StereoSwitchesShapeTheRightChannel)
{
    DelayRig<DidavuRiredud> rig(44100.0f);
    plain(*rig, delaySetting(1000.0));
    rig->setParamDetune(1.0f); // +50 cents
    rig.ticks(20);
    EXPECT_NEAR(rig->leftRatio(), std::pow(2.0f, 0.5f / 12.0f), 5e-5f); // within the table's accuracy
    EXPECT_NEAR(rig->rightRatio(), 1.0f, 2e-6f); // Stereo Detune off: only the left is detuned
    rig->setParamStereoDetune(true);
    rig.ticks(20);
    EXPECT_EQ(rig->rightRatio(), rig->leftRatio());

    rig->setParamDetune(0.5f);
    rig->setParamReverse(true);
    rig->setParamStereoReverse(true); // left backwards, right forwards
    rig.ticks(20);
    EXPECT_NEAR(rig->current(DidavuRiredud::eRateTap0), 2.0f, 1e-4f);
    EXPECT_NEAR(rig->current(DidavuRiredud::eRateRight), 0.0f, 1e-4f);

    rig->setParamStereoDelay(1.0f);
    rig.ticks(1);
    EXPECT_NEAR(rig->rightDelayMs(), 500.0f, 1e-3f);
}

TEST_F(DidavuRiredudTest, CrossFeedbackSendsEachRepeatToTheOtherSide)
{
    DelayRig<DidavuRiredud> rig(44100.0f);
    plain(*rig, delaySetting(100.0));
    rig->setParamFeedback(1.0f);
    rig->setParamCross(1.0f);
    rig.ticks(20);
    rig->resume();
    const int t = 4410;
    const tStereo out = rig.run(impulse(5 * t), std::vector<float>(5 * t, 0.0f));
    // The repeats alternate: left after T, right after 2T, left after 3T.
    const auto area = [&](const std::vector<float>& x, int k) {
        double sum = 0.0;
        for (int i = k * t - 20; i < k * t + 20; ++i)
            sum += x[i];
        return sum;
    };
    // Each pass loses only the windows' 0.02 %.
    EXPECT_NEAR(area(out.left, 1), 0.9998, 2e-5);
    EXPECT_EQ(area(out.right, 1), 0.0);
    EXPECT_NEAR(area(out.right, 2), 0.9998 * 0.9998, 2e-5);
    EXPECT_EQ(area(out.left, 2), 0.0);
    EXPECT_NEAR(area(out.left, 3), 0.9998 * 0.9998 * 0.9998, 2e-5);
}

TEST_F(DidavuRiredudTest, MixLawAndInputMute)
{
    EXPECT_NEAR(DidavuRiredud::mixCurve(0.5f), 0.69975936f, 1e-7f);
    EXPECT_EQ(DidavuRiredud::mixCurve(0.0f), 1.0f);
    EXPECT_NEAR(DidavuRiredud::mixCurve(1.0f), 0.0f, 1e-7f);
    DelayRig<DidavuRiredud> rig;
    rig->setParamWet(0.25f);
    rig->setParamInputMute(true);
    rig.ticks(20);
    EXPECT_NEAR(rig->current(DidavuRiredud::eDry), DidavuRiredud::mixCurve(0.25f), 1e-6f);
    EXPECT_NEAR(rig->current(DidavuRiredud::eWet), DidavuRiredud::mixCurve(0.75f), 1e-6f);
    EXPECT_EQ(rig->current(DidavuRiredud::eInput), 0.0f);
}

TEST_F(DidavuRiredudTest, DelayTimesQuantiseToTheNoteTable)
{
    // Note value (ms at 120 BPM) for each band of knob times.
    struct tRow {
        double from, to, note;
    } rows[] = {
        {10.00, 11.05, 10.4167},   {11.05, 13.14, 11.7188},   {13.14, 18.58, 15.625},    {18.58, 22.10, 20.8333},
        {22.10, 26.28, 23.4375},   {26.28, 37.16, 31.25},     {37.16, 44.19, 41.6667},   {44.19, 52.56, 46.875},
        {52.56, 74.33, 62.5},      {74.33, 88.39, 83.3333},   {88.39, 105.11, 93.75},    {105.11, 148.65, 125.0},
        {148.65, 176.78, 166.667}, {176.78, 210.22, 187.5},   {210.22, 297.30, 250.0},   {297.30, 353.55, 333.333},
        {353.55, 420.45, 375.0},   {420.45, 594.60, 500.0},   {594.60, 707.11, 666.667}, {707.11, 840.90, 750.0},
        {840.90, 1189.21, 1000.0}, {1189.21, 1414.21, 1333.33}, {1414.21, 1681.79, 1500.0}, {1681.79, 2000.0, 2000.0},
    };
    DelayRig<DidavuRiredud> rig;
    rig->setParamTempoSync(true);
    for (const tRow& row : rows) {
        for (double t : {row.from + 0.02, 0.5 * (row.from + row.to), row.to - 0.02}) {
            rig->setParamDelay(delaySetting(t));
            rig.ticks(1);
            EXPECT_NEAR(rig->noteMs(), row.note, 1e-3 * row.note) << t;
            EXPECT_NEAR(rig->delayMs(), row.note, 1e-3 * row.note) << t;
        }
    }
}

TEST_F(DidavuRiredudTest, TempoSyncFollowsTheTempoPastTheThreshold)
{
    DelayRig<DidavuRiredud> rig;
    rig->setParamDelay(delaySetting(700.0));
    rig->setParamTempoSync(true); // at once: the triplet half at 120 BPM
    rig.ticks(1);
    EXPECT_NEAR(rig->delayMs(), 666.667f, 1e-2f);
    rig->onBPMChanged(100.0);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayMs(), 800.0f, 1e-2f);
    rig->onBPMChanged(120.0);
    rig.ticks(1);
    rig->onBPMChanged(120.9);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayMs(), 666.667f, 1e-2f);
    rig->onBPMChanged(121.5);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayMs(), 666.667f * 120.0f / 121.5f, 1e-2f);
    rig->setParamTempoSync(false); // the knob's own time again
    rig.ticks(1);
    EXPECT_NEAR(rig->delayMs(), 700.0f, 1e-2f);
}

TEST_F(DidavuRiredudTest, ValueTexts)
{
    DelayRig<DidavuRiredud> rig;
    std::string text;
    rig->getDryWetString(0.25f, text);
    EXPECT_EQ(text, " 75 % Dry /  25 % Wet");
    rig->getDelayString(delaySetting(500.0), text);
    EXPECT_EQ(text, " 500 ms");
    rig->setParamTempoSync(true); // the text follows the switch at once
    struct tCase {
        double ms;
        const char* text;
    } notes[] = {{500.0, "1/4"}, {375.0, "1/8."}, {667.0, "1/2T"}, {2000.0, "1/1"}, {10.0, "1/128T"}};
    for (const tCase& c : notes) {
        rig->getDelayString(delaySetting(c.ms), text);
        EXPECT_EQ(text, c.text) << c.ms;
    }
    rig->getDetuneString(0.5f, text);
    EXPECT_EQ(text, " 0 ct");
    rig->getDetuneString(0.62f, text);
    EXPECT_EQ(text, "+12 ct");
    rig->getDetuneString(0.0f, text);
    EXPECT_EQ(text, "-50 ct");
    rig->getStDelayString(1.0f, text);
    EXPECT_EQ(text, "0.50");
    rig->getPitchString(0.5f, text);
    EXPECT_EQ(text, " 0");
    rig->getPitchString(1.0f, text);
    EXPECT_EQ(text, "+12");
    rig->getPitchString(0.0625f, text); // -10.5 rounds to even
    EXPECT_EQ(text, "-10");
}

}  // namespace DidavuRiredud_test
