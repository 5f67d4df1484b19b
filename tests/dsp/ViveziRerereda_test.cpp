// The Electric Lady kernel: sweep and static delay times, colour gains,
// dry/wet and invert, rate texts, the lamp in static mode, the delay line
// cleared at init, resume and rate change.
#include "ModulationRig.h"

#include "dsp/src/StandardViveziRerereda_DSP.h"

#include <gtest/gtest.h>

#include <string>

namespace ViveziRerereda_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class Lady : public ::testing::Test {
protected:
    // The kernel gets its rate and a tempo before resume. 120 beats per minute is the tempo behind
    // the synced rates expected further down.
    void start(float rate = 44100.0f)
    {
        m_rig.setRate(rate);
        m_rig.kernel().onBPMChanged(120.0);
        m_rig.kernel().resume();
    }
    ViveziRerereda& k() { return m_rig.kernel(); }
    void run(int frames) { m_rig.runMono(std::vector<float>(frames, 0.0f), m_left, m_right); }

    AudioThreadMode m_aMode;
    KernelRig<ViveziRerereda> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Lady, SweepAndStaticDelayTimes)
{
    start(44100.0f);
    // With the sweep on, the amplitude is the full swing from lowest to highest delay, and its
    // lower end stays at 9.603 samples whatever the depth. Depth 0 centres on 1.793 ms, which is
    // 79.07 samples, so the swing is twice 79.07 - 9.603, about 138.9. Both modes place the centre
    // linearly by depth: half depth gives (1.793 + 4.849) / 2 = 3.321 ms sweeping and (0.4644 +
    // 7.740) / 2 = 4.102 ms static.
    const struct { float depth; bool isStatic; float centreMs; float amplitude; } cases[] = {
        {1.0f, false, 4.849f, 408.5f}, {0.0f, false, 1.793f, 2.0f * (1.793f * 44.1f - 9.603f)},
        {0.5f, false, 3.321f, 2.0f * (3.321f * 44.1f - 9.603f)},
        {0.0f, true, 0.4644f, 0.0f}, {0.5f, true, 4.102f, 0.0f}, {1.0f, true, 7.740f, 0.0f},
    };
    for (const auto& c : cases) {
        k().setParamDepth(c.depth);
        k().setParamStatic(c.isStatic);
        run(128);
        EXPECT_NEAR(k().centreDelay(), c.centreMs * 44.1f, 0.2f) << c.depth << c.isStatic;
        EXPECT_NEAR(k().sweepAmplitude(), c.amplitude, 0.3f) << c.depth << c.isStatic;
    }
    // Depth 1 sweeping: the read delay glides between 9.6 and 418.1 samples.
    k().setParamDepth(1.0f);
    k().setParamStatic(false);
    k().setParamRate(0.5f); // 0.44 Hz, slow against the 2.3 Hz glide
    float low = 1e9f, high = 0.0f;
    // 600 runs of 441 frames are six seconds. The first 101 are left out so that the glide away
    // from the last static delay doesn't count, and the remaining five seconds hold more than two
    // cycles of 0.44 Hz, enough to meet both extremes.
    for (int i = 0; i < 600; ++i) {
        run(441);
        if (i > 100) {
            low = std::min(low, k().readDelay(0));
            high = std::max(high, k().readDelay(0));
        }
    }
    // The bounds are the centre of 213.8 samples minus and plus half of 408.5, widened slightly.
    // The glide smooths the sweep and may shrink it, so the swing itself is only asked to exceed
    // 250.
    EXPECT_GT(low, 9.5f);
    EXPECT_LT(high, 418.2f);
    EXPECT_GT(high - low, 250.0f);
}

TEST_F(Lady, ColourSetsFeedbackAndOutputGain)
{
    start();
    // Feedback is 0.3 times the colour. The output gain stays at 1 up to the middle and then falls
    // linearly in decibels to -15 dB: colour 0.75 is halfway, so -7.5 dB, or 0.4217.
    const struct { float colour; float feedback; float gain; } cases[] = {
        {0.0f, 0.0f, 1.0f}, {0.5f, 0.15f, 1.0f}, {0.75f, 0.225f, 0.42170f}, {1.0f, 0.3f, 0.17783f}};
    for (const auto& c : cases) {
        k().setParamColor(c.colour);
        run(128);
        EXPECT_NEAR(k().ramp().target(ViveziRerereda::eFeedback), c.feedback, 1e-6f);
        EXPECT_NEAR(k().ramp().target(ViveziRerereda::eOutput), c.gain, 1e-4f);
    }
}

TEST_F(Lady, DryWetAndInvert)
{
    start();
    // Colour 0 means no feedback and an output gain of 1, so the +2 dB of the mix is the only gain
    // left in the expected values.
    k().setParamColor(0.0f);
    k().setParamDryWet(0.0f);
    const std::vector<float> in = sine(500.0, 44100.0, 4410);
    m_rig.runMono(in, m_left, m_right);
    // Dry only: the input with +2 dB once the mix has ramped in.
    for (size_t i = 2000; i < in.size(); ++i)
        ASSERT_NEAR(m_left[i], 1.2589254f * in[i], 1e-5f) << i;
    // Wet only, inverted: the negated delayed signal with +2 dB.
    k().setParamDryWet(1.0f);
    k().setParamInvert(true);
    k().setParamStatic(true);
    k().setParamDepth(0.0f); // a static delay of 0.4644 ms
    // One second of silence lets the mix ramps and the delay glide settle and the sine leave the
    // delay line before the click is sent.
    run(44100);
    // The inversion is carried by the sign of the wet gain, so the target is negative while the
    // dry target is exactly 0.
    EXPECT_NEAR(k().ramp().target(ViveziRerereda::eWet), -1.2589254f, 1e-6f);
    EXPECT_EQ(k().ramp().target(ViveziRerereda::eDry), 0.0f);
    const std::vector<float> click = [] {
        std::vector<float> c(4410, 0.0f);
        c[100] = 1.0f;
        return c;
    }();
    m_rig.runMono(click, m_left, m_right);
    const auto peak = std::min_element(m_left.begin(), m_left.end());
    // The click at sample 100 comes back 20.48 samples later, between two samples, so a lowest
    // value at 119, 120 or 121 is accepted. The search is for the minimum because the wet signal
    // is negated.
    EXPECT_NEAR(static_cast<double>(peak - m_left.begin()), 100.0 + 0.4644 * 44.1, 1.5);
    EXPECT_LT(*peak, -0.3f);
}

TEST_F(Lady, RateTextsFreeAndSynced)
{
    start();
    std::string text;
    k().getRateString(0.5f, text);
    EXPECT_EQ(text, "0.44 Hz");
    k().getRateString(1.0f, text);
    EXPECT_EQ(text, "11.43 Hz");
    k().setParamSync(true);
    // The same knob position now gives a note length, from sixteen whole notes down to a sixteenth
    // triplet. A dot marks dotted lengths and a T triplets.
    const struct { float x; const char* text; } cases[] = {
        {0.0f, "16/1"}, {0.1f, "8/1."}, {0.25f, "8/1T"}, {0.5f, "1/1"}, {0.6f, "1/2"},
        {0.7f, "1/8."}, {0.75f, "1/8"}, {0.8f, "1/16"}, {0.9f, "1/32."}, {1.0f, "1/16T"},
    };
    for (const auto& c : cases) {
        k().getRateString(c.x, text);
        EXPECT_EQ(text, c.text) << c.x;
    }
    // 0.5 synced at 120 beats per minute: 0.5 Hz; 1: six cycles per beat.
    k().setParamRate(0.5f);
    run(128);
    // A whole note at 120 beats per minute lasts four beats, or two seconds, hence 0.5 Hz. The
    // factor 0.5 is there because the phase advances by two units per cycle.
    EXPECT_NEAR(k().syncState().m_fPhaseIncrement * 44100.0f * 0.5f, 0.5f, 1e-4f);
    k().setParamRate(1.0f);
    run(128);
    // A beat holds four sixteenths, and triplets fit three in the time of two, so 4 x 1.5 = 6.
    EXPECT_NEAR(k().syncState().m_fCyclesPerBeat, 6.0f, 1e-3f);
}

TEST_F(Lady, LampIsDarkInStaticModeAndWhileSuspended)
{
    start();
    k().setParamRate(0.0f);
    run(4410);
    EXPECT_GT(k().displayLfoLamp(), 0.5f); // slow LFO in its bright half
    k().setParamStatic(true);
    // No block runs between the setter and this read, so the lamp has to follow the mode at the
    // moment it is asked.
    EXPECT_EQ(k().displayLfoLamp(), 0.0f);
    k().setParamStatic(false);
    k().suspend();
    EXPECT_EQ(k().displayLfoLamp(), 0.0f);
}

TEST_F(Lady, DelayLineIsClearedAtInitResumeAndRateChange)
{
    // Wet only with a long static delay: after a burst, the wet tail plays
    // unless the line was cleared.
    const auto tailAfter = [this](auto clear) {
        k().setParamDryWet(1.0f);
        k().setParamStatic(true);
        k().setParamDepth(1.0f);
        // The burst fills samples 4000 to 4299 and the static delay is 7.740 ms, about 341
        // samples. Its wet copy therefore starts near 4341 and about 231 samples of it are still
        // in the line when the block of 4410 ends. That remainder is what the second run plays.
        std::vector<float> burst(4410, 0.0f);
        for (int i = 0; i < 300; ++i)
            burst[4000 + i] = 0.5f;
        m_rig.runMono(burst, m_left, m_right);
        clear();
        m_rig.runMono(std::vector<float>(600, 0.0f), m_left, m_right);
        return rms(m_left);
    };
    start();
    // The control case: with nothing cleared the tail must be heard, otherwise the zeros below
    // would prove nothing.
    EXPECT_GT(tailAfter([] {}), 1e-3);
    EXPECT_EQ(tailAfter([this] { k().suspend(); k().resume(); }), 0.0);
    // The rate change alone has to empty the line, with no suspend or resume around it.
    EXPECT_EQ(tailAfter([this] { m_rig.setRate(48000.0f); }), 0.0);
    EXPECT_EQ(tailAfter([this] { k().init(); m_rig.setRate(44100.0f); k().resume(); }), 0.0);
}

TEST_F(Lady, RotateOppositeSweepsRotateHalfEqualChannels)
{
    start();
    k().setParamRotate(0.5f);
    const std::vector<float> in = sine(300.0, 44100.0, 8820);
    m_rig.runMono(in, m_left, m_right);
    // At the middle position both channels must match bit for bit, so the comparison is exact.
    EXPECT_EQ(m_left, m_right);
    k().setParamRotate(0.0f);
    m_rig.runMono(in, m_left, m_right);
    float most = 0.0f;
    for (int i = 0; i < 50; ++i) {
        run(441);
        // The two read delays are compared over half a second and the largest distance kept, since
        // opposite sweeps also cross, where the distance is momentarily small.
        most = std::max(most, std::fabs(k().readDelay(0) - k().readDelay(1)));
    }
    EXPECT_GT(most, 50.0f);
}

TEST(StandardViveziRerereda, ParameterListAndTexts)
{
    StandardViveziRerereda* effect = new StandardViveziRerereda();
    ASSERT_TRUE(effect->init());
    ASSERT_EQ(effect->getNumParams(), 8u);
    std::string text;
    effect->getParamAsString(7, text);
    EXPECT_EQ(text, " 50 % Dry /  50 % Wet");
    effect->getParamAsString(6, text);
    EXPECT_EQ(text, " +0 deg");
    effect->getParamAsString(0, text);
    EXPECT_EQ(text, "0.44 Hz");
    // Parameter 4 switches the sync on. The text of parameter 0 changes from hertz to a note
    // length at once, with its own value untouched at the middle position.
    effect->setParam(4, 1.0f);
    effect->getParamAsString(0, text);
    EXPECT_EQ(text, "1/1");
    effect->deInit();
    delete effect;
}

} // namespace

}  // namespace ViveziRerereda_test
