// The Talk Wah kernel: the vowel rows and their thresholds, formant peaks
// measured from the output, Size moving the first formant only, the Level
// law, and the brightening stage's unity gain near 895 Hz.
#include "ModulationRig.h"
#include "ToneGain.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/TalkWah_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace TalkWah_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

class TalkWahKernel : public ::testing::Test {
protected:
    void SetUp() override { m_aRig.setRate(44100.0f); }
    // Feeds silence in periods of 128 samples. One is enough where a test reads targets; tests
    // that measure the sound use 12 so that the ramps have arrived.
    void run(int periods)
    {
        std::vector<float> l, r;
        m_aRig.runMono(std::vector<float>(128 * periods, 0.0f), l, r);
    }
    // Sends the sine one sample at a time into the first input and reads the left output. The
    // kernel is not reset between tones, so the settling samples also let the previous tone die
    // away.
    double gainAt(double hz, int settle = 6000)
    {
        const float zero = 0.0f;
        return toneGain(
            [&](float x) {
                float l = 0.0f, r = 0.0f;
                m_aRig.run(&x, &zero, &l, &r, 1);
                return l;
            },
            2.0 * M_PI * hz / 44100.0, settle, 40);
    }
    // The frequency of the largest gain within 12 % of `hz`, on a 0.4 % grid.
    double peakNear(double hz)
    {
        double best = 0.0, bestHz = 0.0;
        // About 60 measurements per peak; the grid is fine enough for the 2 % tolerance of the
        // formant test.
        for (double f = hz * 0.88; f <= hz * 1.12; f *= 1.004) {
            const double g = gainAt(f);
            if (g > best) {
                best = g;
                bestHz = f;
            }
        }
        return bestHz;
    }
    TalkWah& kernel() { return m_aRig.kernel(); }

    // Declared before the rig, so it is constructed first and destroyed last.
    AudioThreadMode m_aMode;
    KernelRig<TalkWah> m_aRig;
};

double hzOfNote(float note)
{
    // Note 69 is 440 Hz, and 12 notes more double it.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

TEST_F(TalkWahKernel, MouthReachesTheVowelRowsAtItsThresholds)
{
    const struct {
        float mouth;
        int row;
    } cases[] = {{0.0f, 0}, {0.333333f, 1}, {0.666666f, 2}, {1.0f, 3}};
    for (const auto& c : cases) {
        float shape[3];
        TalkWah::vowelShape(c.mouth, shape);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(shape[k], TalkWah::kVowels[c.row][k], 1e-4f) << c.mouth << " formant " << k;
    }
    float shape[3];
    // 0.5 lies midway between the thresholds of rows 1 and 2, so each formant is the mean of their
    // two pitches.
    TalkWah::vowelShape(0.5f, shape);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(shape[k], 0.5f * (TalkWah::kVowels[1][k] + TalkWah::kVowels[2][k]), 1e-4f);
}

TEST_F(TalkWahKernel, FormantPeaksSitWhereTheTableSays)
{
    kernel().setParamMouth(1.0f);
    kernel().setParamSize(0.5f);
    kernel().setParamLevel(0.5f);
    run(12);
    for (int k = 0; k < 3; ++k) {
        const double expected = hzOfNote(TalkWah::kVowels[3][k]);
        EXPECT_NEAR(peakNear(expected), expected, 0.02 * expected) << "formant " << k;
    }
}

TEST_F(TalkWahKernel, SizeMovesOnlyTheFirstFormantByTenSemitones)
{
    kernel().setParamMouth(0.5f);
    // The shift is 20 * (size - 0.5) semitones, added to the pitch before it is turned into a
    // frequency.
    const struct {
        float size, shift;
    } cases[] = {{0.0f, -10.0f}, {0.5f, 0.0f}, {1.0f, 10.0f}};
    float shape[3];
    TalkWah::vowelShape(0.5f, shape);
    for (const auto& c : cases) {
        kernel().setParamSize(c.size);
        run(1);
        EXPECT_NEAR(kernel().formantPitch(0), shape[0] + c.shift, 1e-4f) << c.size;
        EXPECT_NEAR(kernel().formantPitch(1), shape[1], 1e-4f) << c.size;
        EXPECT_NEAR(kernel().formantPitch(2), shape[2], 1e-4f) << c.size;
        EXPECT_NEAR(kernel().ramp().target(0),
                    ExpTable::getFreqFromPitch(shape[0] + c.shift) * 6.283f / 44100.0f, 1e-6f);
    }
}

TEST_F(TalkWahKernel, LevelSetsTheFirstFormantAndTheOthersBelowIt)
{
    // The first level is 30 * x dB, the others lie 7 and 12 dB below it. The ramp holds linear
    // gains, so 15 dB becomes about 5.62.
    const struct {
        float x, l1, l2, l3;
    } cases[] = {{0.0f, 0, -7, -12}, {0.5f, 15, 8, 3}, {1.0f, 30, 23, 18}};
    for (const auto& c : cases) {
        kernel().setParamLevel(c.x);
        run(1);
        const float levels[3] = {c.l1, c.l2, c.l3};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(kernel().formantLevel(k), levels[k], 1e-4f) << c.x;
            EXPECT_NEAR(kernel().ramp().target(4 + k), std::pow(10.0f, levels[k] / 20.0f),
                        2e-3f * std::pow(10.0f, levels[k] / 20.0f)) << c.x;
        }
    }
}

TEST_F(TalkWahKernel, BrighteningHasUnityGainNear895HzAtEveryRate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        m_aRig.setRate(rate);
        kernel().setParamTrbl(true);
        run(1);
        // At 44.1 kHz this is 44.1 * 0.1778 = 7.84. The difference of neighbouring samples has the
        // gain 2 sin(w / 2), which is 0.1275 at 895 Hz, and 7.84 times that is 1. The factor grows
        // with the rate because that difference shrinks.
        EXPECT_NEAR(kernel().ramp().target(3), 0.001f * rate * std::pow(10.0f, -15.0f / 20.0f), 1e-3f) << rate;
        EXPECT_EQ(kernel().ramp().target(7), 1.0f);
        kernel().setParamTrbl(false);
        run(1);
        EXPECT_EQ(kernel().ramp().target(3), 1.0f);
        EXPECT_EQ(kernel().ramp().target(7), 0.0f);
    }
    // The loop ends at 96 kHz with the stage off, so the plain gains are taken after going back to
    // 44.1 kHz.
    m_aRig.setRate(44100.0f);
    run(12);
    const double plain = gainAt(895.0), plainOctave = gainAt(1790.0);
    kernel().setParamTrbl(true);
    run(12);
    // Dividing by the plain gain takes the formants out of the result and leaves the stage alone,
    // which doubles its gain per octave here.
    EXPECT_NEAR(gainAt(895.0) / plain, 1.0, 0.03);
    EXPECT_NEAR(gainAt(1790.0) / plainOctave, 2.0, 0.06);
}

} // namespace

}  // namespace TalkWah_test
