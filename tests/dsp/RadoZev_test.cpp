/*
 * Checks a tube preamp kernel both by its control state and by its sound. Parameters are set, at
 * least one control tick passes, and then the model values, ramp targets and filter corners are
 * read. The linear chain is also measured with sines and held against a response computed from
 * those same targets and corners, which is valid only once the ramps have ended. The later tests
 * follow the ensemble's fade through its states, the speaker load, and extreme input.
 */
#include "dsp/src/RadoZev_DSP.h"

#include "TubeKernelTestSupport.h"
#include "dsp/src/ExpTable_DSP.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <memory>

namespace RadoZev_test {

using namespace korvane_test;
using QZ::DSP::RadoZev;

namespace {

// Sizes the delay memory, prepares the kernel and enters the expected corners and responses, so
// these must share the one value.
constexpr float kRadoRate = 44100.0f;

// A kernel as the rack runs it, with its ensemble's delay memory.
struct RadoRig {
    // The kernel is prepared for the rate before it receives the delay memory. The closing control
    // tick means a new rig already has its targets computed, which SpeakerLoadAndItsLevel relies
    // on when it reads one straight away.
    RadoRig()
        : storage(static_cast<size_t>(QZ::DSP::VaneEnsemble::delayFramesFor(kRadoRate)), 0.0f)
    {
        kernel = std::make_unique<RadoZev>();
        prepareKernel(*kernel, kRadoRate);
        kernel->setDelayStorage(storage.data(), static_cast<int32_t>(storage.size()));
        kernel->onControlRate();
    }
    std::vector<float> run(const std::vector<float>& in) { return runKernel(*kernel, in); }
    void ticks(int n) { run(silence(static_cast<size_t>(n) * kControlPeriod)); }

    // The kernel is given this buffer's address, so it must not be resized afterwards. Being
    // declared first, it is destroyed after the kernel.
    std::vector<float> storage;
    std::unique_ptr<RadoZev> kernel;
};

// The chain's response from its equations: input coupling, the three tone
// paths, the tone output one frame later with the bright boost.
double analyticGain(const RadoZev& k, double hertz)
{
    using C = std::complex<double>;
    const C z1 = std::polar(1.0, -2.0 * M_PI * hertz / kRadoRate); // z^-1
    // One-pole low-pass y += c (x - y) as a transfer function. With c = 1 it reduces to 1, a plain
    // pass-through.
    auto lowPass = [&](double c) { return c / (1.0 - (1.0 - c) * z1); };
    // Reads where the ramps are heading, not where they are, so the caller must let them finish
    // before measuring.
    auto target = [&](int lane) { return static_cast<double>(k.ramp().target(lane)); };
    const float* corner = k.corners();
    // A high-pass made by subtracting the previous frame's low-pass output. At 0 Hz both terms are
    // 1 and cancel, so a constant input is blocked.
    const C input = 1.0 - z1 * lowPass(corner[0]);
    // Towards 0 Hz the lane 0 path falls to nothing, the lane 1 path keeps 3.3113 of its gain and
    // the lane 2 low-pass passes fully.
    const C tone = target(0) * (1.0 - z1 * lowPass(corner[2])) + target(1) * (1.0 + 3.3113 - z1 * lowPass(corner[3])) +
                   target(2) * lowPass(k.model().fBassCorner);
    // The extra frame of delay turns the phase only; its magnitude is 1, so it does not alter the
    // gain returned.
    const C toneOut = z1 * lowPass(corner[1]);
    const C bright = 1.0 + target(3) * (1.0 - z1 * lowPass(corner[4]));
    return std::abs(input * tone * toneOut * bright);
}

} // namespace

TEST(RadoZev, VolumeCurveAndBrightAmount)
{
    // A vc of -1 means the volume factor is not checked for that case. At half volume the
    // expression is 0.74305 x 0.5 x 8.1283, about 3.02.
    const struct {
        float volume;
        double vc, bc;
    } cases[] = {{0.5f, (0.5 * 0.4861 + 0.5) * 0.5 * 8.1283, 0.364}, {0.25f, -1.0, 1.19}, {1.0f, 8.1283, 0.0}};
    for (const auto& c : cases) {
        RadoRig rig;
        rig.kernel->setParamVolume(c.volume);
        rig.ticks(1);
        if (c.vc > 0.0) {
            EXPECT_NEAR(rig.kernel->model().fVolume, c.vc, 1e-4) << c.volume;
        }
        EXPECT_NEAR(rig.kernel->model().fBright, c.bc, 0.005) << c.volume;
    }
    RadoRig quiet;
    quiet.kernel->setParamVolume(0.0f);
    // Ten ticks let the gains run down to their zero targets; only then can the sine be expected
    // to give exact silence.
    quiet.ticks(10);
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(quiet.kernel->ramp().target(l), 0.0f);
    EXPECT_EQ(peak(quiet.run(sine(440.0f, 0.5f, kRadoRate, 4096))), 0.0f);

    // Bass at 0 silences its path and leaves its corner at 1.
    RadoRig noBass;
    noBass.kernel->setParamBass(0.0f);
    noBass.ticks(1);
    EXPECT_EQ(noBass.kernel->ramp().target(2), 0.0f);
    EXPECT_EQ(noBass.kernel->model().fBassCorner, 1.0f);
}

TEST(RadoZev, BrightSwitchAndCorners)
{
    RadoRig rig;
    rig.kernel->setParamBright(true);
    rig.ticks(1);
    EXPECT_FLOAT_EQ(rig.kernel->ramp().target(3), rig.kernel->model().fBright);
    rig.kernel->setParamBright(false);
    rig.ticks(1);
    EXPECT_EQ(rig.kernel->ramp().target(3), 0.0f);
    const float notes[5] = {46.0f, 108.5f, 100.0f, 95.0f, 98.0f};
    // Dividing a corner by 2 pi / fs turns the coefficient back into hertz. Note 46 is about 116.5
    // Hz, a coefficient near 0.0166.
    const float omega = 6.283f / kRadoRate;
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(rig.kernel->corners()[i] / omega, QZ::DSP::ExpTable::getFreqFromPitch(notes[i]), 0.01) << notes[i];
}

// With the ensemble off and the flat load the chain is linear: a sine comes
// out with the gain of the chain's equations.
TEST(RadoZev, ResponseMatchesTheEquations)
{
    const struct {
        float volume, bass, mid, treble;
        bool bright;
    } settings[] = {{0.5f, 0.5f, 0.5f, 0.5f, true}, {0.8f, 1.0f, 0.0f, 0.2f, false}, {0.3f, 0.1f, 1.0f, 1.0f, true}};
    for (const auto& s : settings) {
        RadoRig rig;
        rig.kernel->setParamVolume(s.volume);
        rig.kernel->setParamBass(s.bass);
        rig.kernel->setParamMid(s.mid);
        rig.kernel->setParamTreble(s.treble);
        rig.kernel->setParamBright(s.bright);
        // Long enough for the ramps to land, as analyticGain works from their targets.
        rig.ticks(20);
        for (double hertz : {60.0, 250.0, 1000.0, 3000.0, 8000.0}) {
            const std::vector<float> out = rig.run(sine(static_cast<float>(hertz), 0.01f, kRadoRate, 22050));
            // Measuring from frame 11025 skips the settling and the tail of the previous sine,
            // since the rig is reused. The divisor removes the input amplitude of 0.01 and a
            // constant factor of 2 that analyticGain leaves out.
            const double measured = toneAmplitude(out, hertz, kRadoRate, 11025) / (2.0 * 0.01);
            EXPECT_NEAR(measured / analyticGain(*rig.kernel, hertz), 1.0, 0.01) << hertz << " Hz, volume " << s.volume;
        }
    }
}

// Off by default and not run; a mode fades the ensemble in over Ne periods;
// vibrato and chorus switch without a fade; Off fades out, then suspends.
TEST(RadoZev, EnsembleFadesInAndOut)
{
    RadoRig rig;
    RadoZev& k = *rig.kernel;
    const int ne = k.fadeTicks();
    EXPECT_EQ(ne, 7);
    EXPECT_FALSE(k.ensembleActive());
    const std::vector<float> tone = sine(330.0f, 0.2f, kRadoRate, static_cast<size_t>(ne) * kControlPeriod);

    // From here the kernel is driven by hand, so its state can be read between the control call
    // and the audio of the same period.
    k.setParamVibChorSwitch(RadoZev::eChorus);
    std::vector<float> l(tone.size()), r(tone.size());
    const float* in[2] = {tone.data(), tone.data()};
    float* out[2] = {l.data(), r.data()};
    k.onControlRate();
    EXPECT_TRUE(k.ensembleActive());
    EXPECT_TRUE(k.crossFading());
    EXPECT_FALSE(k.ensembleVibrato());
    for (int t = 0; t < ne; ++t) {
        // The control call for the first period was made above; a second one would put the fade a
        // tick ahead of the audio.
        if (t > 0)
            k.onControlRate();
        // The pointers do not advance, so each period overwrites the last, and l and r end up
        // holding the final period.
        k.processBuffer(in, out, kControlPeriod);
    }
    EXPECT_NEAR(k.fadeGain(), 1.0f, 1e-4f);
    // The gain arrives with the last buffer, but the fade is only closed by the next control call.
    k.onControlRate();
    EXPECT_FALSE(k.crossFading());
    EXPECT_NE(l, r); // the ensemble's stereo image

    k.setParamVibChorSwitch(RadoZev::eVibrato);
    rig.ticks(1);
    EXPECT_TRUE(k.ensembleVibrato());
    EXPECT_FALSE(k.crossFading());

    k.setParamVibChorSwitch(RadoZev::eOff);
    rig.ticks(1);
    EXPECT_TRUE(k.crossFading());
    EXPECT_TRUE(k.ensembleActive());
    // The tick above began the fade-out; the ensemble keeps running until these have completed it.
    rig.ticks(ne);
    EXPECT_FALSE(k.ensembleActive());
    EXPECT_TRUE(k.ensembleSuspended());
}

// Choosing a mode during the fade-out turns the fade back: the ensemble
// ends active, never suspended under a mode.
TEST(RadoZev, ModeDuringTheFadeOutTurnsItBack)
{
    RadoRig rig;
    RadoZev& k = *rig.kernel;
    k.setParamVibChorSwitch(RadoZev::eVibrato);
    rig.ticks(k.fadeTicks() + 2);
    k.setParamVibChorSwitch(RadoZev::eOff);
    // Three of the seven ticks leave the gain part way down, so the next mode meets a fade still
    // under way.
    rig.ticks(3);
    const float reached = k.fadeGain();
    EXPECT_LT(reached, 1.0f);
    // Chorus rather than the earlier vibrato, so the test also shows that the new mode is taken
    // over while the fade turns.
    k.setParamVibChorSwitch(RadoZev::eChorus);
    rig.ticks(k.fadeTicks() + 2);
    EXPECT_TRUE(k.ensembleActive());
    EXPECT_FALSE(k.crossFading());
    EXPECT_NEAR(k.fadeGain(), 1.0f, 1e-4f);
    EXPECT_FALSE(k.ensembleVibrato());
}

// A withdrawn row returns the level to 1 and the load to a pass-through.
TEST(RadoZev, SpeakerLoadAndItsLevel)
{
    RadoRig rig;
    RadoZev& k = *rig.kernel;
    const float flat = k.ramp().target(0);
    k.setCabinetImpedance(3, kResonantSpeakerRow);
    rig.ticks(1);
    // Entry 23 of the row is the level, and it multiplies the lane 0 target.
    EXPECT_FLOAT_EQ(k.model().fCabinetLevel, kResonantSpeakerRow[23]);
    EXPECT_NEAR(k.ramp().target(0), flat * kResonantSpeakerRow[23], 1e-6f);
    for (const float* row : {static_cast<const float*>(nullptr), kResonantSpeakerRow}) {
        // Either sign of a missing load is enough: a null row under index 3, or index 25 with a
        // real row. The target must equal the earlier one exactly.
        k.setCabinetImpedance(row == nullptr ? 3 : 25, row);
        rig.ticks(1);
        EXPECT_EQ(k.model().fCabinetLevel, 1.0f);
        EXPECT_EQ(k.ramp().target(0), flat);
        EXPECT_EQ(k.speakerLoad().vGain.lane(2), 1.0f);
    }
}

TEST(RadoZev, StableWithHostileInput)
{
    const std::vector<std::vector<float>> inputs = {
        silence(8192), std::vector<float>(8192, 1.0f), sine(80.0f, 1.0f, kRadoRate, 8192),
        std::vector<float>(8192, std::numeric_limits<float>::quiet_NaN()),
        std::vector<float>(8192, std::numeric_limits<float>::infinity())};
    for (const std::vector<float>& in : inputs) {
        // A fresh rig for each input, so that NaN or infinity left in one kernel's state cannot
        // reach the next case.
        RadoRig rig;
        // The ensemble is off by default, so a mode is needed to bring its delay memory into the
        // path.
        rig.kernel->setParamVibChorSwitch(RadoZev::eChorus);
        for (float v : rig.run(in))
            ASSERT_TRUE(std::isfinite(v));
    }
}

}  // namespace RadoZev_test
