// The phaser kernel: its oscillator clock (rate law, sync, glide, lamp,
// texts), the all-pass sections as the closed colour loop, the pre-filters,
// the sweep corners, the wet law and the faded structure changes.
#include "ModulationRig.h"

#include "dsp/src/StandardPhaserBT_DSP.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>

namespace VanePhaserBT_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

constexpr float c_fPhaserRate = 48000.0f;

class Phaser : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_rig.setRate(c_fPhaserRate);
        m_rig.kernel().onBPMChanged(120.0);
        m_rig.kernel().resume();
    }
    VanePhaserBT& k() { return m_rig.kernel(); }
    void run(int frames)
    {
        m_rig.runMono(std::vector<float>(frames, 0.0f), m_left, m_right);
    }
    // Colour loop fb (0 is colour off) and n sections, taken over.
    void structure(float fb, unsigned n)
    {
        k().setParamColor(fb != 0.0f ? 1 : 0);
        k().setParamColorStrength(std::fabs(fb));
        k().setParamInvert(fb < 0.0f ? 1 : 0);
        k().setParamNotches(n);
        run(128 * 12); // fade out, swap, fade in
    }

    AudioThreadMode m_aMode;
    KernelRig<VanePhaserBT> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Phaser, ClockRatesFreeAndSynced)
{
    std::string text;
    k().setParamRate(0.0f);
    run(128); // a control tick takes the settings up
    EXPECT_NEAR(k().syncState().m_fPhaseIncrement, 0.02f / c_fPhaserRate, 1e-4f * 0.02f / c_fPhaserRate);
    k().getRateString(0.0f, text);
    EXPECT_EQ(text, "0.01 Hz");
    k().getRateString(1.0f, text);
    EXPECT_EQ(text, "10.00 Hz");

    // 1.1 Hz lies within 3 semitones of 1 Hz: half a cycle per beat.
    const float x = static_cast<float>(std::log10(110.0) / 3.0);
    k().setParamRate(x);
    k().setParamSync(true);
    run(128); // a control tick takes the settings up
    EXPECT_NEAR(k().syncState().m_fCyclesPerBeat, 0.5f, 1e-5f);
    EXPECT_NEAR(k().syncState().m_fPhaseIncrement, 2.0f / c_fPhaserRate, 1e-5f / c_fPhaserRate);
    k().getRateString(x, text);
    EXPECT_EQ(text, "1/2");

    // Four semitones above and below 1 Hz: dotted and triplet.
    const struct { double hz; float cyclesPerBeat; const char* text; } cases[] = {
        {std::pow(2.0, 4.0 / 12.0), 0.5f * 4.0f / 3.0f, "1/4."},
        {std::pow(2.0, -4.0 / 12.0), 0.5f * 0.75f, "1/1T"},
    };
    for (const auto& c : cases) {
        const float xc = static_cast<float>(std::log10(c.hz * 100.0) / 3.0);
        k().setParamRate(xc);
        run(128); // a control tick takes the settings up
        EXPECT_NEAR(k().syncState().m_fCyclesPerBeat, c.cyclesPerBeat, 1e-5f);
        k().getRateString(xc, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Phaser, SongPositionGlidesAndSyncOffStopsTheGlide)
{
    k().setParamRate(static_cast<float>(std::log10(110.0) / 3.0));
    k().setParamSync(true);
    run(128); // a control tick takes the settings up
    const float phase = k().syncState().m_fPhase;
    k().onPositionChanged(0.0, false); // stopped: nothing
    EXPECT_FALSE(k().syncState().m_bGliding);
    // Half a cycle per beat: beat 0.3 is phase 0.3.
    const double beat = (phase + 0.3) > 1.0 ? (phase + 0.3 - 2.0) : (phase + 0.3);
    k().onPositionChanged(beat < 0.0 ? beat + 2.0 : beat, true);
    ASSERT_TRUE(k().syncState().m_bGliding);
    EXPECT_NEAR(static_cast<double>(k().syncState().m_uGlideStepsLeft), 1500.0, 2.0);
    k().setParamSync(false);
    run(128); // a control tick takes the settings up
    EXPECT_FALSE(k().syncState().m_bGliding);
}

TEST_F(Phaser, LampIsDarkWhileSuspended)
{
    run(1000);
    EXPECT_GT(k().getLFOLamp(), 0.0f);
    k().suspend();
    EXPECT_EQ(k().getLFOLamp(), 0.0f);
}

TEST_F(Phaser, SectionsRealiseTheClosedColourLoop)
{
    using C = std::complex<double>;
    const C points[] = {C(0.0, 0.5), C(0.0, 2.0), C(1.0, 1.0), C(0.3, 0.0), C(0.2, -3.0)};
    for (const float fb : {0.0f, 0.3f, -0.3f, 0.85f, -0.85f, 0.6f}) {
        for (unsigned n = 1; n <= 5; ++n) {
            structure(fb, n);
            ASSERT_EQ(k().activeSections(), static_cast<int>(n));
            const double f = k().activeFeedback();
            ASSERT_NEAR(f, fb, 1e-6);
            for (const C s : points) {
                C product(1.0, 0.0);
                for (unsigned i = 0; i < n; ++i) {
                    double a, b, c;
                    k().sectionCoefficients(static_cast<int>(i), a, b, c);
                    product *= (s - 1.0) * (s - 1.0) / (a * s * s - b * s + c);
                }
                const C a2n = std::pow((s - 1.0) / (s + 1.0), 2.0 * n);
                const C loop = a2n / (1.0 - f * a2n);
                EXPECT_NEAR(std::abs(product - loop), 0.0, 1e-6 * (1.0 + std::abs(loop)))
                    << "fb " << fb << " n " << n << " s " << s;
            }
        }
    }
}

// Amplitude of the hz component of out[from..], by correlation.
double phaserTone(const std::vector<float>& out, double hz, size_t from)
{
    double sn = 0.0, cs = 0.0;
    for (size_t i = from; i < out.size(); ++i) {
        const double w = 2.0 * M_PI * hz * static_cast<double>(i) / c_fPhaserRate;
        sn += out[i] * std::sin(w);
        cs += out[i] * std::cos(w);
    }
    return 2.0 * std::hypot(sn, cs) / static_cast<double>(out.size() - from);
}

TEST_F(Phaser, WithoutColourTheWetPathIsTheHighPassedInputTimesOneAndAHalf)
{
    structure(0.0f, 3);
    EXPECT_FLOAT_EQ(k().inputGain(), 1.5f);
    k().setParamDryWet(1.0f);
    k().setParamRate(0.0f); // 0.01 Hz: a steady sweep
    for (const double hz : {100.0, 1000.0}) {
        const std::vector<float> in = sine(hz, c_fPhaserRate, 48000, 0.5f);
        m_rig.runMono(in, m_left, m_right);
        // All-pass chain: only the 44 Hz high-pass s / (s + 276.2113) shapes it.
        const double w = 2.0 * M_PI * hz;
        const double expected = 1.5 * 0.5 * w / std::hypot(w, 276.2113);
        EXPECT_NEAR(phaserTone(m_left, hz, 24000), expected, expected * 0.01) << hz;
    }
}

TEST_F(Phaser, SweepCornersCentreOnTheirGeometricMean)
{
    k().setParamFreq1(0.5f);
    k().setParamFreq2(0.5f);
    structure(0.0f, 2);
    EXPECT_NEAR(k().sweepCentreTarget(), 1615.39f, 0.05f);
    EXPECT_NEAR(k().sweepDepthTarget(), 0.4791f, 1e-4f);
    structure(0.5f, 2);
    EXPECT_NEAR(k().sweepCentreTarget(), 524.67f, 0.05f);
    EXPECT_NEAR(k().sweepDepthTarget(), 0.4992f, 1e-4f);
    // Corners within 0.1 % of each other: no sweep.
    k().setParamFreq1(1.0f);
    k().setParamFreq2(std::log(5.0f * 93.0f / 2960.0f) / std::log(5.0f) * 0.5f + 0.5f);
    run(128);
    EXPECT_EQ(k().sweepDepthTarget(), 0.0f);
}

TEST_F(Phaser, WetLawFollowsTheColourStrength)
{
    const struct { float fb; float dryWet; float wet; } cases[] = {
        {0.0f, 0.5f, 0.5f}, {0.85f, 0.5f, 0.925f}, {-0.85f, 0.5f, 0.925f},
        {0.85f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f},   {0.85f, 0.25f, 0.4625f},
    };
    for (const auto& c : cases) {
        k().setParamDryWet(c.dryWet);
        structure(c.fb, 2);
        EXPECT_NEAR(k().ramp().target(VanePhaserBT::eWet), c.wet, 1e-6f) << c.fb << " " << c.dryWet;
    }
}

TEST_F(Phaser, StructureChangeFadesTheWetSignalOutAndBackIn)
{
    k().setParamDryWet(1.0f);
    structure(0.0f, 2);
    ASSERT_FLOAT_EQ(k().ramp().currentLane(VanePhaserBT::eWet), 1.0f);
    const std::vector<float> in = sine(440.0, c_fPhaserRate, 128 * 30);
    k().setParamNotches(4);
    std::vector<float> wet;
    int swappedAt = -1;
    std::vector<float> l(128), r(128);
    for (int tick = 0; tick < 30; ++tick) {
        m_rig.run(in.data() + 128 * tick, in.data() + 128 * tick, l.data(), r.data(), 128);
        wet.push_back(k().ramp().currentLane(VanePhaserBT::eWet));
        if (swappedAt < 0 && k().activeSections() == 4) {
            swappedAt = tick;
            // At the bottom of the fade only the dry signal plays: the input.
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ(l[i], in[128 * tick + i]) << i;
        }
    }
    // About 10 ms of fade each way: 4 ticks of 128 at 48 kHz.
    ASSERT_EQ(swappedAt, 4);
    for (int t = 1; t <= swappedAt; ++t)
        EXPECT_LE(wet[t], wet[t - 1]);
    EXPECT_EQ(wet[swappedAt], 0.0f);
    EXPECT_FLOAT_EQ(wet.back(), 1.0f);
    // Asking for the same structure again changes nothing.
    k().setParamNotches(4);
    run(128);
    EXPECT_FLOAT_EQ(k().ramp().currentLane(VanePhaserBT::eWet), 1.0f);
}

TEST_F(Phaser, SectionsAreHeldToOneToTwenty)
{
    structure(0.0f, 0);
    EXPECT_EQ(k().activeSections(), 1);
    structure(0.0f, 400);
    EXPECT_EQ(k().activeSections(), 20);
    run(4800);
    for (float y : m_left)
        ASSERT_TRUE(std::isfinite(y));
}

TEST_F(Phaser, RotateSetsThePhaseDifferenceOfTheChannels)
{
    const struct { float x; float rotate; } cases[] = {{0.0f, -0.5f}, {0.5f, 0.0f}, {1.0f, 0.5f}, {0.75f, 0.25f}};
    for (const auto& c : cases) {
        k().setParamLFORotate(c.x);
        run(128);
        EXPECT_FLOAT_EQ(k().ramp().target(VanePhaserBT::eRotate), c.rotate);
    }
    std::string text;
    VanePhaserBT::getRotateString(0.5f, text);
    EXPECT_EQ(text, " +0 deg");
    VanePhaserBT::getRotateString(0.0f, text);
    EXPECT_EQ(text, "-180 deg");
}

TEST(StandardPhaserBT, NotchesMapToOneToFiveAndTextsFollow)
{
    StandardPhaserBT* effect = new StandardPhaserBT();
    ASSERT_TRUE(effect->init());
    ASSERT_EQ(effect->getNumParams(), 9u);
    std::string text;
    const struct { float v; const char* text; } cases[] = {{0.0f, "1"}, {0.3f, "1"}, {0.45f, "2"}, {0.99f, "4"}, {1.0f, "5"}};
    for (const auto& c : cases) {
        effect->setParam(4, c.v);
        effect->getParamAsString(4, text);
        EXPECT_EQ(text, c.text) << c.v;
    }
    effect->getParamAsString(8, text);
    EXPECT_EQ(text, "50.0 %");
    effect->getParamAsString(7, text);
    EXPECT_EQ(text, " +0 deg");
    effect->deInit();
    delete effect;
}

} // namespace

}  // namespace VanePhaserBT_test
