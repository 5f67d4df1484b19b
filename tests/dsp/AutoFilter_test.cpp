// The AutoFilter kernel: its low cut and detector corners, the held peak,
// the filter's centre for quiet and loud playing in both directions, the
// ceiling and damping of the resonance, the mix gains and the dry path.
#include "ModulationRig.h"
#include "ToneGain.h"

#include "dsp/src/AutoFilter_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace AutoFilter_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

class AutoFilterKernel : public ::testing::Test {
protected:
    void SetUp() override { configure(m_aRig); }
    // Static and given its rig, so that a test can set up further rigs exactly like the fixture's
    // own.
    static void configure(KernelRig<AutoFilter>& rig)
    {
        rig.setRate(44100.0f);
        AutoFilter& k = rig.kernel();
        // Six setters share one signature, so a loop over member pointers puts all six knobs at
        // 0.5. Tests then change only the knob they are about.
        for (auto setter : {&AutoFilter::setParamSens, &AutoFilter::setParamRange, &AutoFilter::setParamPeak,
                            &AutoFilter::setParamMode, &AutoFilter::setParamAttack, &AutoFilter::setParamRelease})
            (k.*setter)(0.5f);
        k.setParamUpDown(true);
        k.setParamBias(0.0f);
        k.setParamWet(1.0f);
    }
    std::vector<float> run(const std::vector<float>& in)
    {
        std::vector<float> l, r;
        m_aRig.runMono(in, l, r);
        return l;
    }
    // The generator is seeded anew on each call, so the same length gives the same sequence,
    // scaled by the amplitude. Amplitude 0 gives silence.
    static std::vector<float> noise(float amplitude, int frames)
    {
        std::mt19937 gen(4);
        std::uniform_real_distribution<float> dist(-amplitude, amplitude);
        std::vector<float> s(frames);
        for (float& x : s)
            x = dist(gen);
        return s;
    }
    AutoFilter& kernel() { return m_aRig.kernel(); }

    // Declared before the rig, so it is constructed first and destroyed last: the rig's whole life
    // lies inside that of the mode object.
    AudioThreadMode m_aMode;
    KernelRig<AutoFilter> m_aRig;
};

TEST_F(AutoFilterKernel, LowCutAtNoteElevenAndDetectorAtNote119)
{
    run(std::vector<float>(128, 0.0f));
    // 15.43 x 6.283 / 44100 is about 0.0022, so the tolerance of 1e-5 is roughly half a percent.
    EXPECT_NEAR(kernel().lowCutCoefficient(), 15.43f * 6.283f / 44100.0f, 1e-5f);
    EXPECT_EQ(kernel().detectorCoefficient(), 1.0f); // 7902 Hz x 6.283 / 44100 is capped at 1
    m_aRig.setRate(96000.0f);
    run(std::vector<float>(128, 0.0f));
    // At 96 kHz the same corner gives 7902.1 x 6.283 / 96000, about 0.517. That is below the cap,
    // so the formula itself becomes visible.
    EXPECT_NEAR(kernel().detectorCoefficient(), 7902.1f * 6.283f / 96000.0f, 1e-3f);
}

TEST_F(AutoFilterKernel, PeakIsHeldBetweenItsFloorAndCeiling)
{
    run(std::vector<float>(4410, 0.0f));
    // With Bias at 0 and silent input nothing lifts the peak, so this reads the floor.
    EXPECT_NEAR(kernel().peak(), 1.53f, 1e-3f);
    kernel().setParamSens(1.0f);
    run(noise(1.0f, 4410));
    // The two bounds together show that full-scale noise at full Sens reaches the ceiling of 5.4
    // and stays there; the upper bound alone would also pass for a peak that hardly rose.
    EXPECT_LE(kernel().peak(), 5.4f);
    EXPECT_GT(kernel().peak(), 5.3f);
    kernel().setParamSens(0.0f);
    kernel().setParamBias(1.0f); // silence with offset 5: the filter sits near the loud end
    run(std::vector<float>(44100, 0.0f));
    EXPECT_NEAR(kernel().peak(), 5.0f, 0.01f);
}

TEST_F(AutoFilterKernel, CentreFollowsQuietAndLoudPlayingUpAndDown)
{
    const struct {
        bool up;
        float amplitude;
        double hz;
    } cases[] = {{true, 0.0f, 83.0}, {true, 1.0f, 1886.0}, {false, 0.0f, 2525.0}, {false, 1.0f, 255.0}};
    for (const auto& c : cases) {
        // A new rig for each case keeps the held peak and filter state of a loud case out of the
        // quiet one after it.
        KernelRig<AutoFilter> rig;
        configure(rig);
        rig.kernel().setParamUpDown(c.up);
        std::vector<float> l, r;
        rig.runMono(noise(c.amplitude, 44100), l, r);
        // Turns the coefficient back into a frequency, the inverse of f x 6.283 / rate: a
        // coefficient of about 0.0118 reads as 83 Hz.
        const double hz = rig.kernel().filterCoefficient() * 44100.0 / 6.283;
        EXPECT_NEAR(hz, c.hz, 0.05 * c.hz) << (c.up ? "up" : "down") << " at " << c.amplitude;
    }
}

// More Peak means less damping and a higher ceiling, so the two expectations move in opposite
// directions between the cases.
TEST_F(AutoFilterKernel, ResonanceSetsDampingAndCeiling)
{
    const struct {
        float x, damping, ceiling;
    } cases[] = {{0.0f, 1.0024f, 0.9992f}, {1.0f, 0.1783f, 1.3273f}};
    for (const auto& c : cases) {
        kernel().setParamPeak(c.x);
        run(std::vector<float>(128, 0.0f));
        EXPECT_NEAR(kernel().damping(), c.damping, 2e-4f) << c.x;
        EXPECT_NEAR(kernel().ceiling(), c.ceiling, 2e-4f) << c.x;
    }
}

TEST_F(AutoFilterKernel, WetAndModeSetTheMixGains)
{
    // Mode fades from low-pass at 0 through band-pass at 0.5 to high-pass at 1, and Wet scales the
    // result. In the last case Mode 0.75 lies halfway between band-pass and high-pass, so each
    // gets 1.4191 x 0.5 x 0.5 = 0.354775, while dry gets 1 - 0.5.
    const struct {
        float wet, mode;
        float dry, lp, bp, hp;
    } cases[] = {{1.0f, 0.0f, 0, 1.4191f, 0, 0},      {1.0f, 0.5f, 0, 0, 1.4191f, 0},
                 {1.0f, 1.0f, 0, 0, 0, 1.4191f},      {0.0f, 0.3f, 1, 0, 0, 0},
                 {0.5f, 0.75f, 0.5f, 0, 0.354775f, 0.354775f}};
    for (const auto& c : cases) {
        kernel().setParamWet(c.wet);
        kernel().setParamMode(c.mode);
        run(std::vector<float>(128, 0.0f));
        const float expected[4] = {c.dry, c.lp, c.bp, c.hp};
        // Reads the ramp's targets, not its current values, so one block of 128 frames is enough
        // and the ramp need not have finished.
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(kernel().ramp().target(lane), expected[lane], 1e-6f) << c.wet << "/" << c.mode << " lane " << lane;
    }
}

TEST_F(AutoFilterKernel, DryPathIsTheLowCutInput)
{
    kernel().setParamWet(0.0f);
    // One second is close to a hundred time constants of a 15.43 Hz corner (about 10 ms each), so
    // the step at the start has died away by the last sample.
    const std::vector<float> dc = run(std::vector<float>(44100, 1.0f));
    EXPECT_LT(std::fabs(dc.back()), 1e-3f); // DC is cut
    // The kernel is run one frame per call and keeps its state between calls. 1000 Hz lies about
    // 65 times above the low cut, so the cut takes almost nothing from the tone and the gain must
    // be 1.
    const double g = toneGain(
        [this](float x) {
            float l = 0.0f, r = 0.0f, zero = 0.0f;
            m_aRig.run(&x, &zero, &l, &r, 1);
            return l;
        },
        2.0 * M_PI * 1000.0 / 44100.0);
    EXPECT_NEAR(g, 1.0, 1e-3);
}

} // namespace

}  // namespace AutoFilter_test
