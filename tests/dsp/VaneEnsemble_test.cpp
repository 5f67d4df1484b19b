// The ensemble kernel: its delay line per sample rate, silence after init
// alone, output gains with the wet make-up, the chorus and vibrato sweeps,
// the synced LFO, the 20 ms ramp, and processSample against processBuffer.
#include "ModulationRig.h"

#include "dsp/src/VaneEnsemble_DSP.h"

#include <gtest/gtest.h>

namespace VaneEnsemble_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class Ensemble : public ::testing::Test {
protected:
    void start(float rate = 48000.0f)
    {
        m_rig.setRate(rate);
        m_rig.kernel().onBPMChanged(120.0);
        m_rig.kernel().resume();
    }
    VaneEnsemble& k() { return m_rig.kernel(); }
    void tick() { m_rig.runMono(std::vector<float>(128, 0.0f), m_left, m_right); }
    // The defaults the component sends.
    void defaults()
    {
        for (auto setter : {&VaneEnsemble::setParamVolume, &VaneEnsemble::setParamMix, &VaneEnsemble::setParamStereo,
                            &VaneEnsemble::setParamBass, &VaneEnsemble::setParamMid, &VaneEnsemble::setParamTreble,
                            &VaneEnsemble::setParamDelay, &VaneEnsemble::setParamVibratoDepth,
                            &VaneEnsemble::setParamVibratoRate, &VaneEnsemble::setParamChorusIntens})
            (k().*setter)(0.5f);
        k().setParamMode(false);
        k().setParamTempoSync(false);
    }

    AudioThreadMode m_aMode;
    KernelRig<VaneEnsemble> m_rig;
    std::vector<float> m_left, m_right;
};

TEST(EnsembleLine, PowerOfTwoAboveTwelveMilliseconds)
{
    const struct { float rate; int32_t frames; } cases[] = {
        {44100.0f, 1024}, {48000.0f, 1024}, {88200.0f, 2048}, {96000.0f, 2048}, {192000.0f, 4096}, {0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VaneEnsemble::delayFramesFor(c.rate), c.frames) << c.rate;
}

TEST_F(Ensemble, LineFollowsTheRateAndTheStorageItGets)
{
    start(44100.0f);
    EXPECT_EQ(k().delayFrames(), 1024);
    m_rig.setRate(96000.0f);
    EXPECT_EQ(k().delayFrames(), 2048);
    // Less storage than wanted: the line stays inside it.
    std::vector<float> small(100);
    k().setDelayStorage(small.data(), 100);
    EXPECT_EQ(k().delayFrames(), 100);
    k().setDelayStorage(nullptr, 0);
    EXPECT_EQ(k().delayFrames(), 0);
}

TEST_F(Ensemble, SilentAfterInitAlone)
{
    start();
    std::vector<float> in = sine(440.0, 48000.0, 9600);
    m_rig.runMono(in, m_left, m_right);
    EXPECT_EQ(rms(m_left), 0.0);
    EXPECT_EQ(rms(m_right), 0.0);
}

TEST_F(Ensemble, OutputGainsCarryTheWetMakeUp)
{
    start();
    defaults();
    const struct { float volume, mix, stereo; float dryL, wetR, wetL, dryR; } cases[] = {
        {0.5f, 0.5f, 1.0f, 0.5f, 0.5f * 4.0738f, 0.0f, 0.0f},
        {0.5f, 0.5f, 0.0f, 0.25f, 0.25f * 4.0738f, 0.25f * 4.0738f, 0.25f},
        {0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f, 5.6234f * 4.0738f, 0.0f, 0.0f}, // +15 dB
    };
    for (const auto& c : cases) {
        k().setParamVolume(c.volume);
        k().setParamMix(c.mix);
        k().setParamStereo(c.stereo);
        tick();
        EXPECT_NEAR(k().ramp().target(VaneEnsemble::eDryLeft), c.dryL, 1e-3f);
        EXPECT_NEAR(k().ramp().target(VaneEnsemble::eWetRight), c.wetR, 1e-2f);
        EXPECT_NEAR(k().ramp().target(VaneEnsemble::eWetLeft), c.wetL, 1e-3f);
        EXPECT_NEAR(k().ramp().target(VaneEnsemble::eDryRight), c.dryR, 1e-3f);
    }
}

TEST_F(Ensemble, NarrowStereoGivesEqualChannelsAndFullWidthSplitsDryAndWet)
{
    start();
    defaults();
    k().setParamStereo(0.0f);
    const std::vector<float> in = sine(330.0, 48000.0, 9600);
    m_rig.runMono(in, m_left, m_right);
    EXPECT_EQ(m_left, m_right);
    // Full width, no wet: the right channel is silent once the ramp is done.
    k().setParamStereo(1.0f);
    k().setParamMix(0.0f);
    m_rig.runMono(in, m_left, m_right);
    EXPECT_GT(rms(m_left, 4800), 0.1);
    EXPECT_LT(rms(m_right, 4800), 1e-6);
}

TEST_F(Ensemble, ChorusAndVibratoSweepTheirDelays)
{
    start();
    defaults();
    tick();
    // Chorus: depth 2.6 ms, centre 1.3 x Delay (in units of the depth).
    EXPECT_NEAR(k().ramp().target(VaneEnsemble::eDepth), 0.0026f * 48000.0f, 1e-2f);
    EXPECT_NEAR(k().ramp().target(VaneEnsemble::eCentre), 0.65f, 1e-6f);
    EXPECT_NEAR(k().lfoIncrement() * 24000.0f, 1.55f, 0.01f); // Chorus Intens 0.5: 1.55 Hz
    // Vibrato: y = 0.72, depth y x 2 ms, centre (delay factor x (6.6 - 3.2y) - 1) / 2.
    k().setParamMode(true);
    tick();
    EXPECT_NEAR(k().ramp().target(VaneEnsemble::eDepth), 0.72f * 48000.0f * 0.002f, 1e-2f);
    EXPECT_NEAR(k().ramp().target(VaneEnsemble::eCentre), (4.296f - 1.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(k().lfoIncrement() * 24000.0f, 6.12f, 0.01f); // Vibrato Rate 0.5: 6.12 Hz
    // Back to chorus: the chorus rate returns.
    k().setParamMode(false);
    tick();
    EXPECT_NEAR(k().lfoIncrement() * 24000.0f, 1.55f, 0.01f);
}

TEST_F(Ensemble, VibratoPitchesTheSignalChorusMixesIt)
{
    // A vibrato moves the pitch of a steady tone: its wet output is no longer
    // one pure sine.
    start();
    defaults();
    k().setParamMode(true);
    k().setParamVibratoDepth(1.0f);
    k().setParamMix(1.0f);
    const std::vector<float> in = sine(1000.0, 48000.0, 48000);
    m_rig.runMono(in, m_left, m_right);
    double sn = 0.0, cs = 0.0;
    for (size_t i = 24000; i < m_right.size(); ++i) {
        const double w = 2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0;
        sn += m_right[i] * std::sin(w);
        cs += m_right[i] * std::cos(w);
    }
    const double pure = 2.0 * std::hypot(sn, cs) / 24000.0;
    const double total = rms(m_right, 24000) * std::sqrt(2.0);
    EXPECT_GT(total, 0.05);
    EXPECT_LT(pure, 0.8 * total);
}

TEST_F(Ensemble, SyncAppliesAtOnceOnNoteValues)
{
    start();
    defaults();
    k().setParamMode(true);
    k().setParamTempoSync(true);
    tick();
    // Vibrato Rate 0.5: 6.12 Hz is a triplet of 8 Hz: 3 cycles per beat.
    EXPECT_NEAR(k().noteRate(), 3.0f, 1e-4f);
    EXPECT_NEAR(k().lfoIncrement(), 2.0f * 2.0f * 3.0f / 48000.0f, 1e-9f);
    k().onBPMChanged(60.0);
    EXPECT_NEAR(k().lfoIncrement(), 2.0f * 1.0f * 3.0f / 48000.0f, 1e-9f);
    k().onBPMChanged(-5.0); // ignored
    EXPECT_NEAR(k().lfoIncrement(), 2.0f * 1.0f * 3.0f / 48000.0f, 1e-9f);
    // While playing, whole cycles of the song position put the triangle at 0.
    k().onPositionChanged(1.0, true);
    EXPECT_NEAR(k().lfoPhase(), 0.0f, 1e-4f);
    k().onPositionChanged(1.0 + 1.0 / 12.0, true); // a quarter cycle on
    EXPECT_NEAR(k().lfoPhase(), 0.5f, 1e-3f);
}

TEST_F(Ensemble, RampsTakeEightTicksAt48kHz)
{
    start();
    EXPECT_EQ(k().ramp().clock().length(), 8);
    m_rig.setRate(44100.0f);
    EXPECT_EQ(k().ramp().clock().length(), 7);
    defaults();
    tick(); // takes the request: a ramp of 7 ticks from silence
    for (int i = 0; i < 6; ++i) {
        EXPECT_LT(k().ramp().currentLane(VaneEnsemble::eDryLeft), k().ramp().target(VaneEnsemble::eDryLeft));
        tick();
    }
    tick();
    EXPECT_EQ(k().ramp().currentLane(VaneEnsemble::eDryLeft), k().ramp().target(VaneEnsemble::eDryLeft));
}

TEST_F(Ensemble, ProcessSampleEqualsProcessBuffer)
{
    start();
    defaults();
    k().setParamMode(true);
    KernelRig<VaneEnsemble> other;
    other.setRate(48000.0f);
    other.kernel().onBPMChanged(120.0);
    other.kernel().resume();
    for (auto* rig : {&m_rig, &other}) {
        VaneEnsemble& e = rig->kernel();
        for (auto setter : {&VaneEnsemble::setParamVolume, &VaneEnsemble::setParamMix, &VaneEnsemble::setParamStereo,
                            &VaneEnsemble::setParamDelay, &VaneEnsemble::setParamVibratoDepth})
            (e.*setter)(0.7f);
        e.setParamMode(true);
    }
    const std::vector<float> in = sine(220.0, 48000.0, 2560);
    m_rig.runMono(in, m_left, m_right);
    for (size_t i = 0; i < in.size(); ++i) {
        if (i % 128 == 0)
            other.kernel().onControlRate();
        float l = 0.0f, r = 0.0f;
        other.kernel().processSample(in[i], in[i], l, r);
        ASSERT_EQ(l, m_left[i]) << i;
        ASSERT_EQ(r, m_right[i]) << i;
    }
}

} // namespace

}  // namespace VaneEnsemble_test
