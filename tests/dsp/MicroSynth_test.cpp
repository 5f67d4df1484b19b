// The harmonic synthesizer kernel: the gate, the sub-octave, octave-up and
// square voices, the filter sweep and its trigger, gate attack and release,
// damping, the octave compensation, resume fading the voices in, texts.
#include "ModulationRig.h"

#include "dsp/src/MicroSynth_DSP.h"

#include <gtest/gtest.h>

#include <string>

namespace MicroSynth_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

constexpr double c_dFs = 44100.0;

// Amplitude of the component at hz in s[from ..].
double amplitudeAt(const std::vector<float>& s, double hz, size_t from)
{
    double re = 0.0, im = 0.0;
    const size_t n = s.size() - from;
    for (size_t i = 0; i < n; ++i) {
        const double w = 2.0 * M_PI * hz * static_cast<double>(i) / c_dFs;
        re += s[from + i] * std::cos(w);
        im += s[from + i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(n);
}

class Synth : public ::testing::Test {
protected:
    // One voice at full level, the filter open and fixed, a fast gate.
    static void start(KernelRig<MicroSynth>& rig, float sub, float dry, float octave, float square)
    {
        rig.setRate(static_cast<float>(c_dFs));
        MicroSynth& s = rig.kernel();
        s.setParamSub(sub);
        s.setParamDry(dry);
        s.setParamOctave(octave);
        s.setParamSquare(square);
        s.setParamTrig(0.0f);
        s.setParamStartFreq(1.0f);
        s.setParamStopFreq(1.0f);
        s.setParamResonance(0.0f);
        s.setParamDelay(0.0f);
        s.resume();
    }
    void start(float sub, float dry, float octave, float square) { start(m_rig, sub, dry, octave, square); }
    MicroSynth& k() { return m_rig.kernel(); }
    void run(const std::vector<float>& in) { m_rig.runMono(in, m_left, m_right); }
    void runSilence(int frames) { run(std::vector<float>(static_cast<size_t>(frames), 0.0f)); }

    AudioThreadMode m_aMode;
    KernelRig<MicroSynth> m_rig;
    std::vector<float> m_left, m_right;
};

TEST_F(Synth, VoicesFollowTheNote)
{
    const double f = 220.5; // 200 samples per period
    const struct { float sub, dry, octave, square; double strongest; double weaker; } cases[] = {
        {1.0f, 0.0f, 0.0f, 0.0f, f / 2.0, 2.0 * f},
        {0.0f, 0.0f, 1.0f, 0.0f, 2.0 * f, f / 2.0},
        {0.0f, 1.0f, 0.0f, 0.0f, f, f / 2.0},
    };
    for (const auto& c : cases) {
        KernelRig<MicroSynth> rig;
        start(rig, c.sub, c.dry, c.octave, c.square);
        std::vector<float> l, r;
        rig.runMono(sine(f, c_dFs, 35280, 0.3f), l, r);
        const double strongest = amplitudeAt(l, c.strongest, 8820);
        EXPECT_GT(strongest, 0.01) << c.strongest;
        EXPECT_GT(strongest, 3.0 * amplitudeAt(l, c.weaker, 8820)) << c.strongest;
        EXPECT_EQ(l, r);
    }
}

TEST_F(Synth, TheSquareVoiceClipsToThePeakHold)
{
    const double f = 220.5;
    start(0.0f, 0.0f, 0.0f, 1.0f);
    run(sine(f, c_dFs, 35280, 0.3f));
    const double fundamental = amplitudeAt(m_left, f, 8820);
    EXPECT_GT(fundamental, 0.01);
    // A clipped sine: strong odd harmonics, weak even ones.
    EXPECT_GT(amplitudeAt(m_left, 3.0 * f, 8820), 0.15 * fundamental);
    EXPECT_LT(amplitudeAt(m_left, 2.0 * f, 8820), 0.1 * fundamental);
    EXPECT_GT(k().peakHold(), 0.0f);
}

TEST_F(Synth, TheGateOpensAboveTheThresholdAndCloses)
{
    start(0.0f, 1.0f, 0.0f, 0.0f);
    k().setParamThreshold(1.0f); // 0.01
    run(sine(220.5, c_dFs, 8820, 0.002f));
    EXPECT_FALSE(k().gateOpen());
    EXPECT_LT(rms(m_left, 4410), 1e-6);
    run(sine(220.5, c_dFs, 8820, 0.3f));
    EXPECT_TRUE(k().gateOpen());
    EXPECT_GT(rms(m_left, 4410), 0.01);
    runSilence(22050);
    EXPECT_FALSE(k().gateOpen());
    EXPECT_LT(rms(m_left, 11025), 1e-6);
    // The peak hold lets go while the gate is closed: it sinks to the
    // envelope (which it never passes downwards) and the square is silent.
    runSilence(88200);
    EXPECT_LT(k().peakHold(), 1e-6f);
    EXPECT_LT(rms(m_left), 1e-9);
}

TEST_F(Synth, GateAttackAndReleaseTimes)
{
    start(0.0f, 1.0f, 0.0f, 0.0f);
    const struct { float delay; float seconds; } cases[] = {{1.0f, 1.3f}, {0.0f, 0.001f}, {0.5f, 0.6505f}};
    for (const auto& c : cases) {
        k().setParamDelay(c.delay);
        runSilence(128);
        EXPECT_NEAR(k().gateAttack(), 1.0f / (c.seconds * 44100.0f), 1e-4f / (c.seconds * 44100.0f)) << c.delay;
        EXPECT_NEAR(k().gateRelease(), 1.0f / (0.001034f * 44100.0f), 1e-4f);
    }
    // Delay 1: the output rises slowly after the gate opens.
    k().setParamDelay(1.0f);
    run(sine(220.5, c_dFs, 44100, 0.3f));
    EXPECT_LT(rms(m_left, 0, 4410), 0.4 * rms(m_left, 39690));
}

TEST_F(Synth, TriggerZeroNeverSweeps)
{
    start(0.0f, 1.0f, 0.0f, 0.0f);
    k().setParamStartFreq(1.0f);
    k().setParamStopFreq(0.2f);
    runSilence(44100); // glides down to the stop note without onsets
    EXPECT_FLOAT_EQ(k().sweepNote(), 78.0f * 0.2f + 42.0f);
    for (int note = 0; note < 4; ++note) {
        run(sine(330.0, c_dFs, 4410, 0.4f));
        EXPECT_FLOAT_EQ(k().sweepNote(), 78.0f * 0.2f + 42.0f);
        runSilence(4410);
    }
}

TEST_F(Synth, AnOnsetSweepsFromStartToStop)
{
    const struct { float start, stop; } cases[] = {{1.0f, 0.2f}, {0.2f, 1.0f}};
    for (const auto& c : cases) {
        KernelRig<MicroSynth> rig;
        rig.setRate(static_cast<float>(c_dFs));
        MicroSynth& s = rig.kernel();
        s.setParamTrig(1.0f);
        s.setParamStartFreq(c.start);
        s.setParamStopFreq(c.stop);
        s.setParamRate(0.0f); // 70 notes in 0.08 s
        s.resume();
        std::vector<float> l, r;
        rig.runMono(std::vector<float>(4410, 0.0f), l, r);
        const float start = 78.0f * c.start + 42.0f, stop = 78.0f * c.stop + 42.0f;
        EXPECT_FLOAT_EQ(s.sweepNote(), stop);
        // A note: the sweep jumps towards the start, then runs back to the stop.
        const std::vector<float> note = sine(220.5, c_dFs, 256, 0.5f);
        float closest = std::fabs(s.sweepNote() - start);
        for (int block = 0; block < 16; ++block) {
            rig.runMono(note, l, r);
            closest = std::fmin(closest, std::fabs(s.sweepNote() - start));
        }
        EXPECT_LT(closest, 0.5f * std::fabs(stop - start)) << c.start;
        rig.runMono(sine(220.5, c_dFs, 22050, 0.5f), l, r);
        EXPECT_FLOAT_EQ(s.sweepNote(), stop) << c.start;
    }
}

TEST_F(Synth, ResonanceBassAndOctaveCompensation)
{
    start(0.0f, 0.0f, 1.0f, 0.0f);
    const struct { float x; float damping; } resonance[] = {{0.0f, 1.12f}, {1.0f, 0.153f}, {0.5f, 0.6365f}};
    for (const auto& c : resonance) {
        k().setParamResonance(c.x);
        runSilence(128);
        EXPECT_NEAR(k().damping(), c.damping, 1e-6f);
    }
    const float w = 6.2831855f / 44100.0f;
    EXPECT_NEAR(k().bassCoeff(), 20.0f * w, 1e-9f);
    k().setParamBass(true);
    runSilence(128);
    EXPECT_NEAR(k().bassCoeff(), 10.0f * w, 1e-9f);
    EXPECT_EQ(k().envelopeCoeff(), k().bassCoeff());
    const float h = 200.0f * w;
    runSilence(8 * 128);
    EXPECT_NEAR(k().levels().currentLane(MicroSynth::eOctave), 1.5f * (1.0f - h * (h + 2.25f)), 1e-6f);
}

TEST_F(Synth, ResumeRampsTheVoicesFromSilence)
{
    start(1.0f, 1.0f, 0.0f, 1.0f);
    runSilence(128 * 344); // whole control periods: the next block starts with a tick
    EXPECT_EQ(k().levels().currentLane(MicroSynth::eDry), 0.5f);
    k().suspend();
    k().resume();
    EXPECT_EQ(k().levels().currentLane(MicroSynth::eDry), 0.0f);
    runSilence(128);
    EXPECT_NEAR(k().levels().currentLane(MicroSynth::eDry), 0.5f / 7.0f, 1e-6f);
    runSilence(7 * 128); // seven periods, landed at the tick after
    EXPECT_EQ(k().levels().currentLane(MicroSynth::eSub), 0.5f);
    EXPECT_EQ(k().levels().currentLane(MicroSynth::eSquare), 0.5f);
}

TEST_F(Synth, ARateChangeKeepsTheSettings)
{
    start(0.5f, 0.5f, 0.5f, 0.5f);
    k().setParamDelay(1.0f);
    k().setParamRate(1.0f);
    runSilence(128);
    m_rig.setRate(96000.0f);
    EXPECT_NEAR(k().gateAttack(), 1.0f / (1.3f * 96000.0f), 1e-10f);
    EXPECT_NEAR(k().sweepRate(), 70.0f / (4.0f * 96000.0f), 1e-9f);
}

TEST_F(Synth, Texts)
{
    std::string t;
    const MicroSynth& s = k();
    const struct { void (MicroSynth::*f)(float, std::string&) const; float x; const char* text; } cases[] = {
        {&MicroSynth::getParamThresholdString, 1.0f, "0.0100"}, {&MicroSynth::getParamThresholdString, 0.5f, "0.0050"},
        {&MicroSynth::getRateString, 0.0f, "0.080 s"},          {&MicroSynth::getRateString, 1.0f, "4.000 s"},
        {&MicroSynth::getRateString, 0.5f, "2.040 s"},          {&MicroSynth::getFrequencyString, 0.0f, "  92 Hz"},
        {&MicroSynth::getFrequencyString, 1.0f, "8372 Hz"},     {&MicroSynth::getFrequencyString, 0.5f, " 880 Hz"},
        {&MicroSynth::getDelayString, 0.0f, "   1 ms"},         {&MicroSynth::getDelayString, 1.0f, "1300 ms"},
    };
    for (const auto& c : cases) {
        (s.*c.f)(c.x, t);
        EXPECT_EQ(t, c.text) << c.x;
    }
}

} // namespace

}  // namespace MicroSynth_test
