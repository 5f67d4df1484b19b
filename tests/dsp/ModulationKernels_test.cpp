// What every modulation kernel guarantees, run on each at demanding
// settings: silence after a loud burst without denormals, bounded output for
// DC and full scale, NaN and infinite input read as 0, identical output
// however the audio is cut into blocks, a byte copy that continues
// identically, the LFO rate kept across a sample-rate change (kernels with an LFO), silence before
// the first sample rate.
#include "ModulationRig.h"
#include "support/DSPStart.h"
#include "support/SpeakerRows.h"

#include "dsp/src/FlangerTC_DSP.h"
#include "dsp/src/MicroSynth_DSP.h"
#include "dsp/src/PhaserMXR_DSP.h"
#include "dsp/src/V6Amp_DSP.h"
#include "dsp/src/VaneEnsemble_DSP.h"
#include "dsp/src/VaneOctaver_DSP.h"
#include "dsp/src/VanePhaserBT_DSP.h"
#include "dsp/src/VaneTremolo_DSP.h"
#include "dsp/src/ViveziRerereda_DSP.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace ModulationKernels_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// Each case: the rig, demanding settings, the LFO rate in Hz and in cycles
// per beat, and the sync switch.
struct TremoloCase {
    using Rig = KernelRig<VaneTremolo>;
    static void configure(VaneTremolo& k)
    {
        k.setParamRate(0.9f);
        k.setParamIntens(1.0f);
        k.setParamWidth(0.3f);
        k.setParamUp(0.0f);
        k.setParamDown(0.2f);
        k.setParamStereo(true);
    }
    static void setSync(VaneTremolo& k, bool on) { k.setParamTempoSync(on); }
    static float lfoHz(VaneTremolo& k) { return k.syncState().m_fPhaseIncrement * k.m_fSampleRate * 0.5f; }
};

struct PhaserCase {
    using Rig = KernelRig<VanePhaserBT>;
    static void configure(VanePhaserBT& k)
    {
        k.setParamRate(0.8f);
        k.setParamNotches(5);
        k.setParamColor(1);
        k.setParamColorStrength(0.85f);
        k.setParamInvert(1);
        k.setParamDryWet(0.8f);
        k.setParamLFORotate(0.2f);
    }
    static void setSync(VanePhaserBT& k, bool on) { k.setParamSync(on); }
    static float lfoHz(VanePhaserBT& k) { return k.syncState().m_fPhaseIncrement * k.m_fSampleRate * 0.5f; }
};

struct EnsembleCase {
    using Rig = KernelRig<VaneEnsemble>;
    static void configure(VaneEnsemble& k)
    {
        k.setParamMode(true);
        k.setParamVibratoDepth(1.0f);
        k.setParamVibratoRate(1.0f);
        k.setParamVolume(1.0f);
        k.setParamMix(0.7f);
        k.setParamBass(0.0f);
        k.setParamTreble(1.0f);
    }
    static void setSync(VaneEnsemble& k, bool on) { k.setParamTempoSync(on); }
    static float lfoHz(VaneEnsemble& k) { return k.lfoIncrement() * k.m_fSampleRate * 0.5f; }
};

struct MxrCase {
    using Rig = KernelRig<PhaserMXR>;
    static void configure(PhaserMXR& k)
    {
        k.setParamRate(0.95f);
        k.setParamNotches(8);
        k.setParamColor(1.0f);
        k.setParamDepth(1.0f);
        k.setParamFrequency(1.0f);
        k.setParamDryWet(0.7f);
        k.setParamRotate(0.75f);
    }
    static void setSync(PhaserMXR& k, bool on) { k.setParamSync(on); }
    static float lfoHz(PhaserMXR& k) { return k.syncState().m_fPhaseIncrement * k.m_fSampleRate * 0.5f; }
};

struct LadyCase {
    using Rig = KernelRig<ViveziRerereda>;
    static void configure(ViveziRerereda& k)
    {
        k.setParamRate(0.8f);
        k.setParamDepth(1.0f);
        k.setParamColor(1.0f);
        k.setParamDryWet(0.6f);
        k.setParamRotate(0.0f);
    }
    static void setSync(ViveziRerereda& k, bool on) { k.setParamSync(on); }
    static float lfoHz(ViveziRerereda& k) { return k.syncState().m_fPhaseIncrement * k.m_fSampleRate * 0.5f; }
};

struct FlangerCase {
    using Rig = FlangerRig;
    static void configure(FlangerTC& k)
    {
        k.setLFORate(3.0f);
        k.setIntensity(1.0f);
        k.setWidth(1.0f);
        k.setStereo(true);
    }
    static void setSync(FlangerTC& k, bool on) { k.setSync(on); }
    static float lfoHz(FlangerTC& k) { return k.effectiveRate(); }
};

// Kernels without an LFO leave out setSync and lfoHz.
struct OctaverCase {
    using Rig = KernelRig<VaneOctaver>;
    static void configure(VaneOctaver& k)
    {
        k.setParamDirect(1.0f);
        k.setParamOct1Amp(1.0f);
        k.setParamOct2Amp(1.0f);
        k.setParamCutoff1(1.0f);
        k.setParamReso1(1.0f);
        k.setParamCutoff2(0.8f);
        k.setParamReso2(1.0f);
    }
};

struct SynthCase {
    using Rig = KernelRig<MicroSynth>;
    static void configure(MicroSynth& k)
    {
        k.setParamSub(1.0f);
        k.setParamDry(1.0f);
        k.setParamOctave(1.0f);
        k.setParamSquare(1.0f);
        k.setParamTrig(1.0f);
        k.setParamResonance(1.0f);
        k.setParamStartFreq(1.0f);
        k.setParamStopFreq(0.0f);
        k.setParamRate(0.0f);
        k.setParamDelay(0.0f);
        k.setParamThreshold(0.2f);
    }
};

// The amplifier output stage at full drive into a speaker model.
struct V6AmpCase {
    using Rig = KernelRig<V6Amp>;
    static void configure(V6Amp& k)
    {
        startDSPOnce();
        k.setCompensation(true);
        k.setParamDrive(1.0f);
        k.setCabinetImpedance(8, kResonantSpeakerRow);
    }
};

template <class Case>
class ModulationKernel : public ::testing::Test {
protected:
    using Rig = typename Case::Rig;

    // A configured, running kernel at the rate, told the tempo as the rack's
    // registration tells it.
    static void start(Rig& rig, float sampleRate = 48000.0f)
    {
        rig.setRate(sampleRate);
        rig.kernel().onBPMChanged(120.0);
        Case::configure(rig.kernel());
        resume(rig.kernel());
    }
    template <class K>
    static void resume(K& k)
    {
        if constexpr (requires { k.resume(); })
            k.resume();
        else {
            k.setActive(true);
            k.reset();
        }
    }
    template <class K>
    static void suspend(K& k)
    {
        if constexpr (requires { k.suspend(); })
            k.suspend();
        else
            k.setActive(false);
    }

    static std::vector<float> noise(int frames, float amplitude, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> u(-amplitude, amplitude);
        std::vector<float> s(frames);
        for (float& x : s)
            x = u(random);
        return s;
    }

    AudioThreadMode m_aMode;
};

using Cases = ::testing::Types<TremoloCase, PhaserCase, EnsembleCase, MxrCase, LadyCase, FlangerCase, OctaverCase,
                               SynthCase, V6AmpCase>;
TYPED_TEST_SUITE(ModulationKernel, Cases);

TYPED_TEST(ModulationKernel, SilenceAfterALoudBurstDecaysWithoutDenormals)
{
    typename TestFixture::Rig rig;
    TestFixture::start(rig);
    std::vector<float> in = TestFixture::noise(12000, 1.0f);
    in.resize(60000, 0.0f);
    std::vector<float> l, r;
    rig.runMono(in, l, r);
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
        ASSERT_FALSE(isDenormal(l[i]) || isDenormal(r[i])) << i;
    }
    EXPECT_LT(rms(l, 56000), 1e-4);
    EXPECT_LT(rms(r, 56000), 1e-4);
}

TYPED_TEST(ModulationKernel, DcAndFullScaleStayBounded)
{
    for (const bool square : {false, true}) {
        typename TestFixture::Rig rig;
        TestFixture::start(rig);
        std::vector<float> in(24000, 1.0f);
        if (square) {
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = (i / 37) % 2 ? 1.0f : -1.0f;
        }
        std::vector<float> l, r;
        rig.runMono(in, l, r);
        for (size_t i = 0; i < l.size(); ++i) {
            ASSERT_TRUE(std::fabs(l[i]) < 16.0f && std::fabs(r[i]) < 16.0f) << i << (square ? " square" : " dc");
        }
    }
}

TYPED_TEST(ModulationKernel, NanAndInfiniteInputReadAsZeroAlsoAfterOffOn)
{
    typename TestFixture::Rig broken, clean;
    TestFixture::start(broken);
    TestFixture::start(clean);
    std::vector<float> in = TestFixture::noise(6000, 0.5f);
    std::vector<float> bad = in;
    for (int i = 100; i < 6000; i += 517) {
        bad[i] = std::numeric_limits<float>::quiet_NaN();
        bad[i + 1] = std::numeric_limits<float>::infinity();
        bad[i + 2] = -std::numeric_limits<float>::infinity();
        in[i] = in[i + 1] = in[i + 2] = 0.0f;
    }
    std::vector<float> bl, br, cl, cr;
    broken.runMono(bad, bl, br);
    clean.runMono(in, cl, cr);
    EXPECT_EQ(bl, cl);
    EXPECT_EQ(br, cr);
    TestFixture::suspend(broken.kernel());
    TestFixture::resume(broken.kernel());
    broken.runMono(TestFixture::noise(3000, 0.5f), bl, br);
    for (size_t i = 0; i < bl.size(); ++i)
        ASSERT_TRUE(std::isfinite(bl[i]) && std::isfinite(br[i])) << i;
}

TYPED_TEST(ModulationKernel, BlocksOfAnySizeGiveIdenticalOutput)
{
    typename TestFixture::Rig whole, pieces;
    TestFixture::start(whole);
    TestFixture::start(pieces);
    const std::vector<float> in = TestFixture::noise(5000, 0.5f);
    std::vector<float> wl, wr;
    whole.runMono(in, wl, wr);
    std::vector<float> pl(in.size()), pr(in.size());
    std::mt19937 random(3);
    for (size_t done = 0; done < in.size();) {
        const int n = std::min<int>(static_cast<int>(in.size() - done), 1 + static_cast<int>(random() % 128));
        pieces.run(in.data() + done, in.data() + done, pl.data() + done, pr.data() + done, n);
        done += n;
    }
    EXPECT_EQ(wl, pl);
    EXPECT_EQ(wr, pr);
}

TYPED_TEST(ModulationKernel, AByteCopyMidStreamContinuesIdentically)
{
    typename TestFixture::Rig straight, moved;
    TestFixture::start(straight);
    TestFixture::start(moved);
    const std::vector<float> in = TestFixture::noise(6000, 0.5f);
    std::vector<float> sl, sr;
    straight.runMono(in, sl, sr);
    std::vector<float> ml(in.size()), mr(in.size());
    moved.run(in.data(), in.data(), ml.data(), mr.data(), 2999);
    moved.moveToByteCopy();
    moved.run(in.data() + 2999, in.data() + 2999, ml.data() + 2999, mr.data() + 2999, 3001);
    EXPECT_EQ(sl, ml);
    EXPECT_EQ(sr, mr);
}

TYPED_TEST(ModulationKernel, LfoKeepsItsRateAcrossASampleRateChange)
{
    if constexpr (!requires(typename TestFixture::Rig& rig) { TypeParam::lfoHz(rig.kernel()); }) {
        GTEST_SKIP() << "no LFO";
    } else {
        for (const bool synced : {false, true}) {
            typename TestFixture::Rig rig;
            TestFixture::start(rig, 44100.0f);
            TypeParam::setSync(rig.kernel(), synced);
            std::vector<float> l, r;
            rig.runMono(std::vector<float>(256, 0.0f), l, r);
            const float before = TypeParam::lfoHz(rig.kernel());
            EXPECT_GT(before, 0.0f);
            rig.setRate(96000.0f);
            rig.runMono(std::vector<float>(256, 0.0f), l, r);
            EXPECT_NEAR(TypeParam::lfoHz(rig.kernel()), before, before * 1e-4) << (synced ? "synced" : "free");
        }
    }
}

TYPED_TEST(ModulationKernel, ProcessingBeforeTheFirstSampleRateIsSilent)
{
    if constexpr (std::is_same_v<TypeParam, FlangerCase>) {
        GTEST_SKIP() << "the flanger starts at 44.1 kHz";
    } else {
        typename TestFixture::Rig rig;
        TypeParam::configure(rig.kernel());
        TestFixture::resume(rig.kernel());
        std::vector<float> l, r;
        rig.runMono(TestFixture::noise(1000, 0.5f), l, r);
        EXPECT_EQ(rms(l), 0.0);
        EXPECT_EQ(rms(r), 0.0);
    }
}

} // namespace

}  // namespace ModulationKernels_test
