// The octave divider kernel: a sine comes out one and two octaves down, the
// direct path is the mono sum minus its DC estimate, both outputs agree,
// silence holds the flip-flops, the shelf and follower constants, the level
// ramp and the filter setters.
#include "ModulationRig.h"

#include "dsp/src/VaneOctaver_DSP.h"

#include <gtest/gtest.h>

namespace VaneOctaver_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// Amplitude of the component at hz in s[from ..], over whole periods.
double amplitudeAt(const std::vector<float>& s, double hz, double fs, size_t from)
{
    const size_t period = static_cast<size_t>(std::lround(fs / hz));
    const size_t n = (s.size() - from) / period * period;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 2.0 * M_PI * hz * static_cast<double>(i) / fs;
        re += s[from + i] * std::cos(w);
        im += s[from + i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(n);
}

class Octaver : public ::testing::Test {
protected:
    void start(float direct, float oct1, float oct2, float rate = 44100.0f)
    {
        m_rig.setRate(rate);
        k().setParamDirect(direct);
        k().setParamOct1Amp(oct1);
        k().setParamOct2Amp(oct2);
        k().resume();
    }
    VaneOctaver& k() { return m_rig.kernel(); }
    void run(const std::vector<float>& in) { m_rig.runMono(in, m_left, m_right); }

    AudioThreadMode m_aMode;
    KernelRig<VaneOctaver> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Octaver, ASineComesOutOneAndTwoOctavesDown)
{
    const double fs = 44100.0, f = 220.5; // 200 samples per period
    const struct { float oct1, oct2; double expected, other; } cases[] = {
        {1.0f, 0.0f, f / 2.0, f / 4.0},
        {0.0f, 1.0f, f / 4.0, f / 2.0},
    };
    for (const auto& c : cases) {
        KernelRig<VaneOctaver> rig;
        rig.setRate(static_cast<float>(fs));
        rig.kernel().setParamDirect(0.0f);
        rig.kernel().setParamOct1Amp(c.oct1);
        rig.kernel().setParamOct2Amp(c.oct2);
        rig.kernel().resume();
        std::vector<float> l, r;
        rig.runMono(sine(f, fs, 44100, 0.25f), l, r);
        const double wanted = amplitudeAt(l, c.expected, fs, 8800);
        EXPECT_GT(wanted, 0.02) << c.expected;
        EXPECT_GT(wanted, 4.0 * amplitudeAt(l, c.other, fs, 8800)) << c.expected;
        EXPECT_GT(wanted, 4.0 * amplitudeAt(l, f, fs, 8800)) << c.expected;
        EXPECT_EQ(l, r);
    }
}

TEST_F(Octaver, DirectOnlyIsTheMonoSumMinusItsDcEstimate)
{
    start(1.0f, 0.0f, 0.0f);
    run(std::vector<float>(8 * 128, 0.0f)); // the direct level ramps up from 0
    std::vector<float> left(6000), right(6000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = 0.3f + 0.2f * std::sin(0.01f * static_cast<float>(i));
        right[i] = -0.1f * std::cos(0.037f * static_cast<float>(i));
    }
    std::vector<float> outL(left.size()), outR(left.size());
    m_rig.run(left.data(), right.data(), outL.data(), outR.data(), static_cast<int>(left.size()));
    // The DC estimate is a one-pole at 25.66 Hz of the output's own input.
    const float kDC = k().followerCoeffs().lane(2);
    EXPECT_NEAR(kDC, 25.66f * 6.283f / 44100.0f, 2e-6f);
    float estimate = 0.0f;
    for (size_t i = 0; i < left.size(); ++i) {
        const float sum = (left[i] + right[i]) * 1.0f;
        const float expected = sum - estimate;
        estimate += expected * kDC;
        ASSERT_NEAR(outL[i], expected, 1e-5f) << i;
        ASSERT_EQ(outL[i], outR[i]) << i;
    }
    // A constant input decays towards 0.
    run(std::vector<float>(44100, 0.5f));
    EXPECT_LT(std::fabs(m_left.back()), 1e-3f);
    EXPECT_GT(m_left.front(), 0.3f);
}

TEST_F(Octaver, SilenceHoldsTheFlipFlops)
{
    start(0.5f, 1.0f, 1.0f);
    run(sine(330.0, 44100.0, 3001, 0.4f));
    run(std::vector<float>(2000, 0.0f)); // the followers settle after the note
    const float s1 = k().sign1(), s2 = k().sign2();
    run(std::vector<float>(44100, 0.0f));
    EXPECT_EQ(k().sign1(), s1);
    EXPECT_EQ(k().sign2(), s2);
    EXPECT_LT(rms(m_left, 22050), 1e-6);
    // A note again moves them.
    int changes = 0;
    for (int block = 0; block < 40; ++block) {
        const float before = k().sign1();
        run(sine(330.0, 44100.0, 100, 0.4f));
        changes += k().sign1() != before;
    }
    EXPECT_GT(changes, 5);
}

TEST_F(Octaver, ShelfAndFollowerConstants)
{
    for (const float fs : {44100.0f, 96000.0f}) {
        KernelRig<VaneOctaver> rig;
        rig.setRate(fs);
        VaneOctaver& o = rig.kernel();
        const float w = 6.283f / fs;
        EXPECT_NEAR(o.attack(), 146.83f * w, 1e-5f);
        EXPECT_NEAR(o.release(), 14.568f * w, 1e-6f);
        // After resume the upper follower releases and the lower one attacks.
        o.resume();
        EXPECT_EQ(o.followerCoeffs().lane(0), o.release());
        EXPECT_EQ(o.followerCoeffs().lane(1), o.attack());
        const float g[2] = {0.74989f, 0.50119f};
        for (int lane = 0; lane < 2; ++lane) {
            EXPECT_NEAR(o.shelfGains().lane(lane), g[lane] - 1.0f, 1e-4f);
            EXPECT_NEAR(o.shelfCoeffs().lane(lane), (0.5f * g[lane] + 0.5f) * w * 146.83f, 1e-5f);
        }
        EXPECT_EQ(o.shelfCoeffs().lane(2), 0.0f);
        // Defaults: peaks decay at 51.37 Hz, the voices' one-poles at notes
        // 62 and 48, the divider at 698.46 Hz.
        EXPECT_NEAR(o.decay().lane(1), 1.0f - 51.37f / fs, 2e-6f);
        EXPECT_NEAR(o.onePoleCoeffs().lane(1), 293.66f * w, 1e-5f);
        EXPECT_NEAR(o.onePoleCoeffs().lane(2), 130.81f * w, 1e-5f);
        EXPECT_NEAR(o.onePoleCoeffs().lane(0), 698.46f * w, 1e-4f);
        EXPECT_EQ(o.filterCoeffs().lane(3), 0.0f);
    }
}

TEST_F(Octaver, LevelsRampOverTwentyMillisecondsAndTinyChangesSnap)
{
    start(0.0f, 0.0f, 0.0f);
    run(std::vector<float>(256, 0.0f));
    EXPECT_EQ(k().levels().clock().length(), 7); // 44.1 kHz, 128-sample ticks
    k().setParamDirect(1.0f);
    run(std::vector<float>(128, 0.0f)); // the tick starts the ramp
    EXPECT_NEAR(k().levels().currentLane(VaneOctaver::eDirect), 1.0f / 7.0f, 1e-5f);
    run(std::vector<float>(6 * 128, 0.0f));
    EXPECT_LT(k().levels().currentLane(VaneOctaver::eDirect), 1.0f);
    run(std::vector<float>(128, 0.0f)); // the tick after seven periods lands it
    EXPECT_EQ(k().levels().currentLane(VaneOctaver::eDirect), 1.0f);
    // Octave levels apply half the value; a change below the threshold lands at once.
    k().setParamOct1Amp(1.0f);
    run(std::vector<float>(8 * 128, 0.0f));
    EXPECT_EQ(k().levels().currentLane(VaneOctaver::eOctave1), 0.5f);
    k().setParamOct1Amp(1.0f - 1e-6f);
    run(std::vector<float>(128, 0.0f));
    EXPECT_EQ(k().levels().currentLane(VaneOctaver::eOctave1), 0.5f * (1.0f - 1e-6f));
}

TEST_F(Octaver, FilterSettersApplyAtTheNextTickWithoutARamp)
{
    start(0.5f, 0.5f, 0.5f);
    run(std::vector<float>(128, 0.0f));
    const float w = 6.283f / 44100.0f;
    const struct { float x; float f1; float f2; float q; } cases[] = {
        {0.0f, 10.30f, 4.59f, 1.16f}, {0.5f, 293.66f, 130.81f, 0.6f}, {1.0f, 8372.0f, 3729.3f, 0.04f},
    };
    for (const auto& c : cases) {
        k().setParamCutoff1(c.x);
        k().setParamCutoff2(c.x);
        k().setParamReso1(c.x);
        k().setParamReso2(c.x);
        run(std::vector<float>(128, 0.0f));
        EXPECT_NEAR(k().filterCoeffs().lane(1), std::fmin(c.f1 * w, 1.0f), 1e-3f * c.f1 * w) << c.x;
        EXPECT_NEAR(k().filterCoeffs().lane(2), c.f2 * w, 1e-3f * c.f2 * w) << c.x;
        EXPECT_NEAR(k().damping().lane(1), c.q, 1e-6f) << c.x;
        EXPECT_NEAR(k().damping().lane(2), c.q, 1e-6f) << c.x;
        EXPECT_EQ(k().damping().lane(0), 0.68f);
    }
}

TEST_F(Octaver, ALongControlPeriodStillRampsOverOneTick)
{
    m_rig.setRate(44100.0f, 4096); // 93 ms per tick: 20 ms rounds to 0 ticks
    k().setParamDirect(1.0f);
    k().resume();
    run(std::vector<float>(4096 * 2, 0.25f));
    EXPECT_EQ(k().levels().clock().length(), 1);
    EXPECT_EQ(k().levels().currentLane(VaneOctaver::eDirect), 1.0f);
    for (float y : m_left)
        ASSERT_TRUE(std::isfinite(y));
}

} // namespace

}  // namespace VaneOctaver_test
