/*
 * Exercises the drive kernel by setting parameters, running a control tick and reading back ramp
 * targets, filter corners and stage limits. The helpers put every knob at one position and set the
 * two switches, after which single parameters are moved and ticked one at a time. Gains are read
 * as ramp lanes and filter settings as corners in Hz. Audio is processed where a test depends on
 * filter state, ramp progress or the limits the stages reach.
 */
#include "dsp/src/SansAmp_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace SansAmp_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// Sets the knobs and switches but runs no control tick; settled() adds the tick after which the
// tests read targets and corners.
std::unique_ptr<SansAmp> configured(float x, bool clean, bool cab, float rate = 44100.0f)
{
    auto k = newDrive<SansAmp>(rate);
    setAllKnobs(*k, x);
    k->setParamCleanOn(clean);
    k->setParamCabOn(cab);
    return k;
}

std::unique_ptr<SansAmp> settled(float x, bool clean = false, bool cab = true, float rate = 44100.0f)
{
    auto k = configured(x, clean, cab, rate);
    k->onControlRate();
    return k;
}

// Moves one knob through a member pointer and ticks at once, so that targets and corners read next
// belong to the new position.
void set(SansAmp& k, void (SansAmp::*setter)(float), float x)
{
    (k.*setter)(x);
    k.onControlRate();
}

} // namespace

TEST(SansAmp, AmpBlendsTweedBritishAndCalifornia)
{
    // At 0.5 both returned weights are 0, which leaves the British voicing; the ends give tweed or
    // California a weight of 1.
    const struct {
        float x;
        float tweed, california;
        double first, second, stageIn, stageFeedback;
    } cases[] = {{0.0f, 1.0f, 0.0f, 554.37, 4978.03, 554.37, 554.37},
                 {0.5f, 0.0f, 0.0f, 783.99, 698.46, 554.37, 554.37},
                 {1.0f, 0.0f, 1.0f, 155.56, 698.46, 293.66, 329.63}};
    for (const auto& c : cases) {
        // The -1 seeds match no expected weight, so a weight left unwritten would fail.
        float a = -1.0f, b = -1.0f;
        SansAmp::ampWeights(c.x, a, b);
        EXPECT_EQ(a, c.tweed) << c.x;
        EXPECT_EQ(b, c.california) << c.x;
        auto k = settled(0.5f, false, true, 96000.0f);
        set(*k, &SansAmp::setParamAmp, c.x);
        EXPECT_NEAR(cornerOf(k->firstBank()[0], 96000.0), c.first, 1e-3 * c.first) << c.x;
        EXPECT_NEAR(cornerOf(k->secondBank()[0], 96000.0), c.second, 1e-3 * c.second) << c.x;
        // The preamp's corners are worked out at eight times the sample rate, 768 kHz here, while
        // the filter banks use the rate itself. Passing the wrong rate would scale the corner read
        // back.
        EXPECT_NEAR(cornerOf(k->preamp().m_aHighPass[0], 8 * 96000.0), c.stageIn, 1e-3 * c.stageIn) << c.x;
        EXPECT_NEAR(cornerOf(k->preamp().m_aFeedback[0], 8 * 96000.0), c.stageFeedback, 1e-3 * c.stageFeedback);
    }
    // Positions past the ends clamp: -0.1 gives full tweed and 1.5 full California. Starting from
    // 0 shows that the 1 was written by the call.
    float a = 0.0f, b = 0.0f;
    SansAmp::ampWeights(-0.1f, a, b);
    EXPECT_EQ(a, 1.0f);
    SansAmp::ampWeights(1.5f, a, b);
    EXPECT_EQ(b, 1.0f);
}

TEST(SansAmp, SettersGiveTheirGains)
{
    // Volume V x G: 0 at 0, 0.13303 x 167.88 at 1 (Clean off).
    EXPECT_EQ(settled(0.0f)->ramp().target(1), 0.0f);
    // The products are about 22.33 with Clean off and 7.06 with it on, so Clean lowers the make-up
    // gain at the same Volume position.
    EXPECT_NEAR(settled(1.0f)->ramp().target(1), 0.13303f * 167.88f, 0.01f);
    EXPECT_NEAR(settled(1.0f, true)->ramp().target(1), 0.13303f * 53.0733f, 0.005f);
    // Drive: c = g(28.5 - 5 b) x D on the pre-emphasis lanes (British: a = b = 0).
    auto k = settled(0.5f);
    // With the knob at 0.5 this is 26.61 x 0.5316 x 0.484684, about 6.86; lane 4 then holds about
    // 30.2.
    const float c = std::pow(10.0f, 28.5f / 20.0f) * (0.5f + 0.0316f) * 0.484684f;
    EXPECT_NEAR(k->ramp().target(0), c, 1e-3f * c);
    EXPECT_NEAR(k->ramp().target(4), 4.4f * c, 4e-3f * c);
    EXPECT_EQ(k->ramp().target(6), 0.0f);
    // Treble -16 .. +22 dB and Bass -16 .. +11 dB shelves.
    for (float x : {0.0f, 0.5f, 1.0f}) {
        set(*k, &SansAmp::setParamTreble, x);
        set(*k, &SansAmp::setParamBass, x);
        // Each shelf is mixed as the signal plus a filtered part, so its lane holds gain minus
        // one. At x = 0.5 Treble is +3 dB, a factor of 1.4125, and lane 5 is 0.4125 times the
        // Volume lane. Bass is -2.5 dB there and lane 2 is about -0.25; a flat shelf would give 0.
        const float treble = std::pow(10.0f, (38.0f * x - 16.0f) / 20.0f);
        const float bass = std::pow(10.0f, (27.0f * x - 16.0f) / 20.0f);
        EXPECT_NEAR(k->ramp().target(5), k->ramp().target(1) * (treble - 1.0f), 2e-3f * k->ramp().target(1)) << x;
        EXPECT_NEAR(k->ramp().target(2), bass - 1.0f, 2e-3f * bass) << x;
    }
    // The microphone's bands: on axis and cold 349.23 Hz at -8 dB and 1760 Hz
    // at -12 dB; far and hot notes 87.4 and 91 at -12.2 dB and -11 dB.
    const struct {
        float position, hot;
        double lowNote, highNote, lowDB, highDB;
    } mics[] = {{0.0f, 0.0f, 65.0, 93.0, -8.0, -12.0}, {1.0f, 1.0f, 87.4, 91.0, -12.2, -11.0}};
    for (const auto& m : mics) {
        set(*k, &SansAmp::setParamMicPos, m.position);
        set(*k, &SansAmp::setParamHot, m.hot);
        // Notes are semitones with 69 at 440 Hz: note 65 gives 349.23 Hz, and the fractional 87.4
        // about 1273.6 Hz.
        const double low = 440.0 * std::pow(2.0, (m.lowNote - 69.0) / 12.0);
        const double high = 440.0 * std::pow(2.0, (m.highNote - 69.0) / 12.0);
        EXPECT_NEAR(cornerOf(k->thirdBank()[3], 44100.0), low, 1e-3 * low) << m.position;
        EXPECT_NEAR(cornerOf(k->secondBank()[3], 44100.0), high, 1e-3 * high) << m.position;
        // The band's level in dB is scaled by 0.955, so -8 dB gives 0.955 x 0.3981, about 0.380.
        EXPECT_NEAR(k->ramp().target(3), 0.955 * std::pow(10.0, m.lowDB / 20.0), 1e-4) << m.position;
        EXPECT_NEAR(k->ramp().target(7), 0.955 * std::pow(10.0, m.highDB / 20.0), 1e-4) << m.position;
    }
    set(*k, &SansAmp::setParamMicPos, 0.0f);
    set(*k, &SansAmp::setParamHot, 0.0f);
    // Out of range positions count as the nearest end (not a number as 0).
    set(*k, &SansAmp::setParamMicPos, std::nanf(""));
    EXPECT_NEAR(cornerOf(k->thirdBank()[3], 44100.0), 349.23, 0.05);
}

// "Clean" switches the make-up gain without a ramp, with stage B's limits and
// corners and the lamp's scale; Volume still glides.
TEST(SansAmp, CleanSwitchesWithoutARamp)
{
    auto k = settled(0.5f);
    // 2048 samples last 46 ms, more than twice the 20 ms ramp, which gives the lanes time to land
    // before the switch.
    runMono(*k, silence(2048));
    k->setParamCleanOn(true);
    k->onControlRate();
    // Lane 5 is the Volume lane times the Treble factor, so both carry the make-up gain and must
    // jump together; if one glided, the treble balance would shift during the change.
    EXPECT_EQ(k->ramp().currentLane(1), k->ramp().target(1));
    EXPECT_EQ(k->ramp().currentLane(5), k->ramp().target(5));
    EXPECT_NEAR(k->preamp().m_aUpper[1], 0.0887772143f, 1e-9f);
    EXPECT_NEAR(k->preamp().m_aLower[1], -0.0720267966f, 1e-9f);
    // The lamp's scale moves inversely to stage B's upper limit: 98.505 x 0.088777 and 554.004 x
    // 0.015785 both give 8.745. Change one and the other must follow.
    EXPECT_NEAR(k->lampScale(), 98.5049973f, 1e-4f);
    EXPECT_NEAR(cornerOf(k->preamp().m_aHighPass[1], 8 * 44100.0), 6.489, 1e-3);
    EXPECT_NEAR(cornerOf(k->preamp().m_aFeedback[1], 8 * 44100.0), 8.1758, 1e-3);
    EXPECT_NEAR(cornerOf(k->preamp().m_aFeedback[2], 8 * 44100.0), 1864.66, 0.2);
    k->setParamCleanOn(false);
    k->onControlRate();
    EXPECT_NEAR(k->preamp().m_aUpper[1], 0.015785085f, 1e-9f);
    EXPECT_NEAR(k->lampScale(), 554.004028f, 1e-3f);
    k->setParamVolume(0.9f);
    k->onControlRate();
    EXPECT_NE(k->ramp().currentLane(1), k->ramp().target(1));
}

// Switching the cabinet on starts it from rest; off, the output is the amp's
// at once while the cabinet filters run on.
TEST(SansAmp, CabAndMicSwitchedOnStartsFromRest)
{
    auto k = settled(0.5f, false, false);
    const auto x = sine(110.0f, 0.5f, 44100.0f, 8192);
    runMono(*k, x);
    k->setParamCabOn(true);
    k->onControlRate();
    // The earlier run was made with the cabinet off, and the tick that turns it on must clear the
    // filter state, so that no old tail is heard.
    EXPECT_EQ(k->cabinetEnergy(), 0.0f);
    // The same filter slot serves both modes: 123.47 Hz with the cabinet on, 32.70 Hz with it off.
    EXPECT_NEAR(cornerOf(k->firstBank()[1], 44100.0), 123.47, 0.02);
    runMono(*k, x);
    EXPECT_GT(k->cabinetEnergy(), 0.0f);
    k->setParamCabOn(false);
    k->onControlRate();
    EXPECT_GT(k->cabinetEnergy(), 0.0f);
    EXPECT_NEAR(cornerOf(k->firstBank()[1], 44100.0), 32.70, 0.01);
}

// Stage A never leaves [-2.25, +2.7], stage B never its Clean limits.
TEST(SansAmp, PreampStagesStayWithinTheirLimits)
{
    for (bool clean : {false, true}) {
        auto k = settled(1.0f, clean, true);
        const auto x = noise(20000, 5);
        // Holds the audio thread's rounding and denormal mode until the end of this pass, then
        // restores the saved one.
        AudioThreadMode mode;
        float lowA = 0.0f, highA = 0.0f, lowB = 0.0f, highB = 0.0f;
        for (size_t i = 0; i < x.size(); ++i) {
            // The tick comes before the sample, so sample 0 already runs on updated settings.
            if (i % 128 == 0)
                k->onControlRate();
            float l = 0.0f, r = 0.0f;
            k->processSample(x[i], x[i], l, r);
            lowA = std::min(lowA, k->preamp().stageA());
            highA = std::max(highA, k->preamp().stageA());
            lowB = std::min(lowB, k->preamp().stageB());
            highB = std::max(highB, k->preamp().stageB());
        }
        // Exact equality shows two things: the noise drives the stage into its limits, and it
        // never goes beyond them.
        EXPECT_EQ(lowA, -2.25f);
        EXPECT_EQ(highA, 2.7f);
        EXPECT_EQ(lowB, k->preamp().m_aLower[1]) << clean;
        EXPECT_EQ(highB, k->preamp().m_aUpper[1]) << clean;
    }
}

// With fs = 44100 and a control period of 32 a ramp lasts 28 periods.
TEST(SansAmp, RampLastsTwentyMilliseconds)
{
    auto k = newDrive<SansAmp>(44100.0f, 32);
    k->onControlRate();
    // 0.02 s x 44100 / 32 is 27.56 periods, taken as 28 whole ones.
    EXPECT_EQ(k->ramp().clock().length(), 28);
}

}  // namespace SansAmp_test
