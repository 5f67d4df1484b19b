// The pitch shifter: its laws (shift, detune, mix, sweep centre, ratio),
// window geometry and gains, the sync offset rule, line length per rate, the
// 20 ms ramp, what it does to signals (shift up and down, feedback shifted
// again, wet 0 and 1, never reading ahead of the write position), and what
// every kernel guarantees (silence without denormals, bounded output, NaN
// input, block sizes, byte copies, in-place buffers, silence before a rate).
#include "ModulationRig.h"

#include "dsp/src/Dizuva2_DSP.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace Dizuva2_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

using PitchRig = KernelRig<Dizuva2>;

// Magnitude of the component at hz (Goertzel), per sample.
double toneLevel(const std::vector<float>& s, size_t from, double hz, double fs)
{
    const double w = 2.0 * M_PI * hz / fs;
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < s.size(); ++i) {
        re += s[i] * std::cos(w * static_cast<double>(i));
        im += s[i] * std::sin(w * static_cast<double>(i));
    }
    return std::hypot(re, im) / static_cast<double>(s.size() - from);
}

class PitchKernel : public ::testing::Test {
protected:
    // Running at fs: wet only, no feedback, shifts from lower to upper
    // semitones (whole numbers) at the pedal position.
    void start(float fs, float lower, float upper, float pedal, float delay = 0.5f)
    {
        m_fRate = fs;
        rig.setRate(fs);
        Dizuva2& k = rig.kernel();
        k.setParamWet(1.0f);
        k.setParamFeedback(0.0f);
        k.setParamDizuvaDelay(delay);
        k.setParamMinPitchShift((lower + 24.0f) / 48.0f);
        k.setParamMaxPitchShift((upper + 24.0f) / 48.0f);
        k.setParamPedal(pedal);
        k.resume();
    }
    std::vector<float> play(const std::vector<float>& in)
    {
        std::vector<float> l, r;
        rig.runMono(in, l, r);
        m_aRight = r;
        return l;
    }

    AudioThreadMode m_aMode;
    PitchRig rig;
    float m_fRate = 44100.0f;
    std::vector<float> m_aRight;
};

TEST(PitchLaws, ShiftDetuneMixAndCentre)
{
    const struct { float x, semitones; } shifts[] = {{0.0f, -24}, {0.25f, -12}, {0.5f, 0}, {0.51f, 0},
                                                     {0.75f, 12}, {1.0f, 24}, {0.5104167f, 0}};
    for (const auto& c : shifts)
        EXPECT_EQ(Dizuva2::semitonesOf(c.x), c.semitones) << c.x;
    // 48 x 0.53125 - 24 = 1.5 exactly: halves go to the even neighbour.
    EXPECT_EQ(Dizuva2::semitonesOf(0.53125f), 2.0f);

    EXPECT_FLOAT_EQ(Dizuva2::dryGainOf(0.0f), 1.0f);
    EXPECT_EQ(Dizuva2::wetGainOf(0.0f), 0.0f);
    EXPECT_NEAR(Dizuva2::dryGainOf(0.5f), 0.69975936f, 1e-7);
    EXPECT_NEAR(Dizuva2::wetGainOf(0.5f), 0.69975936f, 1e-7);
    EXPECT_EQ(Dizuva2::dryGainOf(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Dizuva2::wetGainOf(1.0f), 1.0f);

    EXPECT_NEAR(Dizuva2::centreMsOf(0.0f), 3.162f, 0.002f);
    EXPECT_NEAR(Dizuva2::centreMsOf(0.5f), 31.62f, 0.02f);
    EXPECT_NEAR(Dizuva2::centreMsOf(1.0f), 316.2f, 0.2f);
}

TEST(PitchLaws, SyncOffsetRule)
{
    const struct { float a, b, c, d, e, expected; } cases[] = {
        {0, 0, 0, 0, 0, 0},   // nothing known: no offset
        {0, 30, 8, 5, 8, 10}, // 25 - 8 = 17, held to 10
        {0, 5, 8, 3, 8, 2},   // within a period: kept
        {0, 3, 8, 5, 8, 6},   // -2 gains a start period
        {1, 2, 3, 9, 4, 0},   // -6 + 3 is still below 0
        {4, 1, 8, 2, 8, 3},   // the partner's offset carries over
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Dizuva2::doDelaySync_TriggerOf(c.a, c.b, c.c, c.d, c.e), c.expected) << c.b << " " << c.d;
}

TEST(PitchLaws, LineLengthPerRate)
{
    const struct { float fs; int32_t frames; } rates[] = {{22050, 32768}, {32000, 32768}, {44100, 65536}, {48000, 65536},
                                                          {88200, 131072}, {96000, 131072}, {192000, 262144}, {0, 0}};
    for (const auto& r : rates)
        EXPECT_EQ(Dizuva2::delayFramesFor(r.fs), r.frames) << r.fs;
    PitchRig rig;
    rig.setRate(48000.0f);
    EXPECT_EQ(rig.kernel().lineFrames(), 65536);
}

TEST_F(PitchKernel, RatioFollowsThePedalInSemitones)
{
    const struct { float lower, upper, pedal, detune, semitones; } cases[] = {
        {-12, 12, 0.5f, 0.5f, 0}, {-12, 12, 1.0f, 0.5f, 12}, {-12, 12, 0.0f, 0.5f, -12},
        {0, 24, 1.0f, 0.5f, 24},  {12, -12, 1.0f, 0.5f, -12}, {0, 0, 1.0f, 0.525f, 0.05f},
        {0, 0, 1.0f, 1.0f, 1},    {-24, -24, 0.3f, 0.5f, -24},
    };
    for (const auto& c : cases) {
        start(44100.0f, c.lower, c.upper, c.pedal);
        rig.kernel().setParamMaxDetune(c.detune);
        rig.kernel().onControlRate();
        EXPECT_NEAR(rig.kernel().ratio(), std::pow(2.0f, c.semitones / 12.0f), 2e-4f * std::pow(2.0f, c.semitones / 12.0f))
            << c.lower << " " << c.upper << " " << c.pedal;
        EXPECT_FLOAT_EQ(rig.kernel().ramp().target(Dizuva2::eSlope), 1.0f - rig.kernel().ratio());
    }
}

TEST_F(PitchKernel, WindowGeometry)
{
    const float centre = Dizuva2::centreMsOf(0.5f);
    // An octave up: the taps sweep down from 1.98 D to 0.02 D.
    start(44100.0f, 0, 12, 1.0f);
    EXPECT_NEAR(rig.kernel().windowFrequency(), 16.13f, 0.01f);
    EXPECT_EQ(rig.kernel().sweepSign(), -1.0f);
    EXPECT_NEAR(rig.kernel().sweepStartMs(), 62.6f, 0.05f);
    EXPECT_NEAR(rig.kernel().sweepStartMs() - 0.98f * 2.0f * centre, 0.63f, 0.01f); // the sweep's end
    // An octave down: up from 0.02 D.
    start(44100.0f, -12, 0, 0.0f);
    EXPECT_NEAR(rig.kernel().windowFrequency(), 8.07f, 0.01f);
    EXPECT_NEAR(rig.kernel().sweepStartMs(), 0.63f, 0.01f);
    // No shift: a 100 s window and taps that stand still at the centre.
    start(44100.0f, -12, 12, 0.5f);
    EXPECT_FLOAT_EQ(rig.kernel().windowFrequency(), 0.01f);
    EXPECT_FLOAT_EQ(rig.kernel().sweepStartMs(), centre);
    // Every tap has landed once (B and D at once, A and C as their window
    // gains pass 0); then nothing moves for the rest of the 100 s window.
    play(sine(440.0, 44100.0, 20000));
    float before[4];
    for (int k = 0; k < 4; ++k)
        before[k] = rig.kernel().tapDelay(k);
    play(sine(440.0, 44100.0, 22050));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(rig.kernel().tapDelay(k), before[k]) << k;
}

TEST_F(PitchKernel, PartnerWindowsAlwaysSumTo09998)
{
    start(44100.0f, 0, 7, 1.0f);
    int jumps = 0;
    float last = rig.kernel().tapDelay(0);
    for (int block = 0; block < 200; ++block) {
        play(sine(300.0, 44100.0, 32));
        for (int k : {0, 2})
            ASSERT_NEAR(rig.kernel().windowGain(k) + rig.kernel().windowGain(k + 1), 0.9998f, 1e-6f);
        jumps += rig.kernel().tapDelay(0) > last ? 1 : 0; // delays shrink except at a jump
        last = rig.kernel().tapDelay(0);
    }
    EXPECT_GT(jumps, 0);
}

TEST_F(PitchKernel, RampOfSevenPeriodsAt441)
{
    start(44100.0f, 0, 0, 0.5f);
    EXPECT_EQ(rig.kernel().ramp().clock().length(), 7);
    EXPECT_FLOAT_EQ(rig.kernel().ramp().clock().factor(), 1.0f / 896.0f);
    // Wet 1 from the zeroed start: rising over 7 periods, exact at the next tick.
    std::vector<float> silence(128, 0.0f);
    for (int period = 1; period <= 7; ++period) {
        play(silence);
        EXPECT_NEAR(rig.kernel().ramp().currentLane(Dizuva2::eWet), static_cast<float>(period) / 7.0f, 1e-4f) << period;
    }
    EXPECT_NE(rig.kernel().ramp().currentLane(Dizuva2::eWet), 1.0f);
    rig.kernel().onControlRate();
    EXPECT_EQ(rig.kernel().ramp().currentLane(Dizuva2::eWet), 1.0f);
    // A tiny step lands at the next tick.
    rig.kernel().setParamFeedback(1e-6f);
    rig.kernel().onControlRate();
    EXPECT_EQ(rig.kernel().ramp().currentLane(Dizuva2::eFeedback), 1e-6f);
}

TEST_F(PitchKernel, ShiftsASineUpAndDown)
{
    const struct { float lower, upper, pedal; double expected; } cases[] = {
        {0, 12, 1.0f, 880.0}, {-12, 0, 0.0f, 220.0}, {0, 7, 1.0f, 440.0 * std::pow(2.0, 7.0 / 12.0)}};
    for (const auto& c : cases) {
        start(44100.0f, c.lower, c.upper, c.pedal);
        const std::vector<float> out = play(sine(440.0, 44100.0, 44100));
        const double shifted = toneLevel(out, 8820, c.expected, 44100.0);
        const double original = toneLevel(out, 8820, 440.0, 44100.0);
        EXPECT_GT(shifted, 0.1) << c.expected;
        EXPECT_GT(shifted, 8.0 * original) << c.expected;
        EXPECT_GT(toneLevel(m_aRight, 8820, c.expected, 44100.0), 0.1) << c.expected;
    }
}

TEST_F(PitchKernel, FeedbackShiftsTheShiftedSignalAgain)
{
    double twice[2];
    for (const float feedback : {0.0f, 0.7f}) {
        start(44100.0f, 0, 12, 1.0f);
        rig.kernel().setParamFeedback(feedback);
        const std::vector<float> out = play(sine(200.0, 44100.0, 44100, 0.3f));
        twice[feedback > 0.0f] = toneLevel(out, 13230, 800.0, 44100.0);
    }
    EXPECT_GT(twice[1], 5.0 * twice[0]);
    EXPECT_GT(twice[1], 0.01);
}

TEST_F(PitchKernel, WetZeroPassesTheInputAndWetOneOnlyTheShift)
{
    start(44100.0f, 0, 12, 1.0f);
    rig.kernel().setParamWet(0.0f);
    const std::vector<float> in = sine(440.0, 44100.0, 4096);
    const std::vector<float> out = play(in);
    for (size_t i = 1024; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i]) << i;
    EXPECT_EQ(rig.kernel().ramp().currentLane(Dizuva2::eDry), 1.0f);
    rig.kernel().setParamWet(1.0f);
    play(in);
    EXPECT_EQ(rig.kernel().ramp().currentLane(Dizuva2::eWet), 1.0f);
    EXPECT_EQ(rig.kernel().ramp().currentLane(Dizuva2::eDry), 0.0f);
}

TEST_F(PitchKernel, NeverReadsTheFrameJustWritten)
{
    // Two octaves and a semitone up with the shortest centre: the taps sweep
    // down to a few samples. An impulse added to the input changes the wet
    // output of its own sample not at all (the dry gain is 0 at wet 1).
    const std::vector<float> in = sine(190.0, 44100.0, 6000);
    for (size_t at = 2000; at < 6000; at += 631) {
        std::vector<float> plain[2];
        for (int withImpulse = 0; withImpulse < 2; ++withImpulse) {
            start(44100.0f, 24, 24, 1.0f, 0.0f);
            rig.kernel().setParamMaxDetune(1.0f);
            std::vector<float> x = in;
            x[at] += static_cast<float>(withImpulse);
            plain[withImpulse] = play(x);
        }
        EXPECT_NEAR(plain[1][at], plain[0][at], 1e-6f) << at;
        EXPECT_NE(plain[1], plain[0]);
    }
}

TEST_F(PitchKernel, FastWindowsStillJumpEveryTap)
{
    // Two octaves and a semitone up on the shortest centre: the window phase
    // steps 0.047 a sample, wider than the 0.028 where a tap's gain is at or
    // below 0. Every tap still jumps once a window period, so all four stay
    // within their sweep and keep sounding.
    start(44100.0f, 24, 24, 1.0f, 0.0f);
    rig.kernel().setParamMaxDetune(1.0f);
    const std::vector<float> in = sine(220.0, 44100.0, 4410);
    const float longest = 2.0f * Dizuva2::centreMsOf(0.0f) * 44.1f + 30.0f * 44.1f;
    for (int block = 0; block < 40; ++block) {
        play(in);
        for (int k = 0; k < 4; ++k) {
            ASSERT_GT(rig.kernel().tapDelay(k), -8.0f) << k << " " << block;
            ASSERT_LT(rig.kernel().tapDelay(k), longest) << k << " " << block;
        }
    }
}

TEST_F(PitchKernel, SilenceAfterABurstDecaysWithoutDenormals)
{
    start(48000.0f, -12, 5, 0.8f);
    rig.kernel().setParamFeedback(0.5f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> in(96000, 0.0f);
    for (int i = 0; i < 9600; ++i)
        in[static_cast<size_t>(i)] = u(random);
    const std::vector<float> out = play(in);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << i;
        ASSERT_FALSE(isDenormal(out[i]) || isDenormal(m_aRight[i])) << i;
    }
    EXPECT_GT(rms(out, 0, 9600), 0.1);
    EXPECT_LT(rms(out, 90000), 1e-6);
}

TEST_F(PitchKernel, DcAndFullScaleStayBoundedAtFullFeedback)
{
    start(48000.0f, -24, 24, 0.8f, 1.0f);
    rig.kernel().setParamFeedback(1.0f);
    rig.kernel().setParamMaxDetune(1.0f);
    std::vector<float> in(50000, 1.0f);
    for (size_t i = 25000; i < in.size(); ++i)
        in[i] = (i / 29) % 2 ? 1.0f : -1.0f;
    const std::vector<float> out = play(in);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE(std::isfinite(out[i]) && std::fabs(out[i]) < 64.0f) << i;
}

TEST_F(PitchKernel, NanAndInfiniteInputReadAsZero)
{
    start(44100.0f, 0, 12, 1.0f);
    rig.kernel().setParamFeedback(0.5f);
    std::vector<float> in = sine(330.0, 44100.0, 20000);
    for (size_t i = 500; i < 20000; i += 777)
        in[i] = (i / 777) % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    for (float y : play(in))
        ASSERT_TRUE(std::isfinite(y));
    rig.kernel().suspend();
    rig.kernel().resume();
    for (float y : play(in))
        ASSERT_TRUE(std::isfinite(y));
}

TEST(PitchKernelRun, BlockSizesByteCopiesAndInPlaceAgree)
{
    AudioThreadMode mode;
    const std::vector<float> in = sine(523.0, 48000.0, 12000, 0.6f);
    auto configured = [](PitchRig& rig) {
        rig.setRate(48000.0f);
        rig.kernel().setParamMinPitchShift(0.3f);
        rig.kernel().setParamMaxPitchShift(0.9f);
        rig.kernel().setParamPedal(0.7f);
        rig.kernel().setParamFeedback(0.4f);
        rig.kernel().setParamWet(0.6f);
        rig.kernel().resume();
    };
    PitchRig whole;
    configured(whole);
    std::vector<float> l0, r0;
    whole.runMono(in, l0, r0);

    // Odd blocks, with a move to a byte copy in the middle.
    PitchRig pieces;
    configured(pieces);
    std::vector<float> l1(in.size()), r1(in.size());
    size_t done = 0;
    for (int n : {1, 7, 128, 300, 33}) {
        for (; done + static_cast<size_t>(n) <= in.size() / 2; done += static_cast<size_t>(n))
            pieces.run(in.data() + done, in.data() + done, l1.data() + done, r1.data() + done, n);
    }
    pieces.moveToByteCopy();
    pieces.run(in.data() + done, in.data() + done, l1.data() + done, r1.data() + done, static_cast<int>(in.size() - done));
    EXPECT_EQ(l0, l1);
    EXPECT_EQ(r0, r1);

    // Outputs on the inputs.
    PitchRig inPlace;
    configured(inPlace);
    std::vector<float> left = in, right = in;
    inPlace.run(left.data(), right.data(), left.data(), right.data(), static_cast<int>(in.size()));
    EXPECT_EQ(left, l0);
    EXPECT_EQ(right, r0);
}

TEST(PitchKernelRun, SilentBeforeTheFirstRate)
{
    PitchRig rig;
    rig.kernel().setParamWet(0.0f);
    std::vector<float> in(256, 0.5f), l, r;
    in[3] = std::numeric_limits<float>::quiet_NaN();
    rig.runMono(in, l, r);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE(l[i] == 0.0f && r[i] == 0.0f) << i;
}

} // namespace

}  // namespace Dizuva2_test
