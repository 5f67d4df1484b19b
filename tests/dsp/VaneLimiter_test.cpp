#include "dsp/src/VaneLimiter_DSP.h"

#include "dsp/src/ExpTable_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

namespace VaneLimiter_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class VaneLimiterTest : public ::testing::Test {
protected:
    void SetUp() override { setUpLimiter(m_limiter, 44100.0f); }

    // Limit 0 dB, volume 0 dB, hold 0.1 s, release 0.1 s.
    static void setUpLimiter(VaneLimiter& l, float fs)
    {
        startKernel(l, fs);
        l.setParamLimit(0.5f);
        l.setParamVolume(0.5f);
        l.setParamHold(0.0f);
        l.setParamRelease(0.0f);
        l.resume();
    }

    VaneLimiter m_limiter;
};

TEST_F(VaneLimiterTest, SettingsMapThroughTheTable)
{
    VaneLimiter fresh;
    fresh.init();
    EXPECT_EQ(fresh.getHoldLength(), -1);
    fresh.m_fSampleRate = 44100.0f;
    fresh.m_iControlPeriod = 128;
    fresh.updateRateDependantValues();
    EXPECT_EQ(fresh.getHoldLength(), 689); // the default 2 s
    EXPECT_EQ(m_limiter.getHoldLength(), 34);
    m_limiter.setParamHold(1.0f);
    EXPECT_EQ(m_limiter.getHoldLength(), 10336);
    m_limiter.onControlRate();
    EXPECT_EQ(m_limiter.getLimit(), 1.0f);
    EXPECT_FLOAT_EQ(m_limiter.getThreshold(), 0.7f);
    m_limiter.setParamLimit(0.49999f);
    m_limiter.onControlRate();
    EXPECT_NEAR(m_limiter.getLimit(), 0.99991f, 1e-5f);
    EXPECT_NEAR(m_limiter.getReleaseFactor(), 1.0f + 10.0f / 44100.0f, 1e-7f);
    m_limiter.setParamRelease(0.5f);
    EXPECT_NEAR(m_limiter.getReleaseFactor(), 1.0f + 1.0f / 44100.0f, 1e-7f);
    // 10 s at 96 kHz: nine float steps above 1.
    VaneLimiter slow;
    setUpLimiter(slow, 96000.0f);
    slow.setParamRelease(1.0f);
    EXPECT_NEAR(slow.getReleaseFactor(), 1.0000010729f, 1e-10f);
    EXPECT_GT(slow.getReleaseFactor(), 1.0f);
}

// A control tick takes up whatever was posted since the last block, each
// request alone and without a block in between: a new limit, a resume, a
// new rate (the volume ramp's step per frame), and nothing when nothing
// was posted.
TEST_F(VaneLimiterTest, ATickTakesUpWhatWasPostedSinceTheLastBlock)
{
    const float minus20 = ExpTable::getGainFromDB(-20.0f);
    const struct {
        const char* what;
        void (*post)(VaneLimiter&);
        float limit;
        float factorOver44k; // the ramp's factor after the tick, over that at 44.1 kHz
    } cases[] = {
        {"nothing", [](VaneLimiter&) {}, 1.0f, 1.0f},
        {"a limit", [](VaneLimiter& l) { l.setParamLimit(0.25f); }, minus20, 1.0f},
        {"a rate",
         [](VaneLimiter& l) {
             l.m_fSampleRate = 88200.0f;
             l.updateRateDependantValues();
         },
         1.0f, 0.5f},
        {"a resume after a limit", [](VaneLimiter& l) {
             l.setParamLimit(0.25f);
             l.resume();
         },
         minus20, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VaneLimiter l;
        setUpLimiter(l, 44100.0f);
        KernelRunner runner = runnerFor(l);
        runner.run(both(constant(128, 0.1f)));
        const float factorAt44k = l.getRamp().clock().factor();
        ASSERT_GT(factorAt44k, 0.0f);
        c.post(l);
        l.onControlRate();
        EXPECT_EQ(l.getLimit(), c.limit);
        EXPECT_FLOAT_EQ(l.getRamp().clock().factor(), factorAt44k * c.factorOver44k);
    }
}

TEST_F(VaneLimiterTest, ALoudSampleIsBroughtToTheLimitHeldAndReleased)
{
    KernelRunner runner = runnerFor(m_limiter);
    Stereo in = both(constant(128 * 80, 0.1f));
    in.left[10] = 2.0f;
    in.right[10] = -1.0f;
    const Stereo out = runner.run(in);
    EXPECT_EQ(out.left[10], 1.0f);
    EXPECT_EQ(out.right[10], -0.5f);
    EXPECT_EQ(m_limiter.getLimitingGain(), 1.0f);
    // Held at 0.5 until the 35th tick after the loud sample (frame 4480).
    EXPECT_EQ(out.left[11], 0.05f);
    EXPECT_EQ(out.left[4480], 0.05f);
    const float factor = m_limiter.getReleaseFactor();
    EXPECT_EQ(out.left[4481], 0.1f * (0.5f * factor));
    EXPECT_EQ(out.left[4482], 0.1f * ((0.5f * factor) * factor));
    // Back at unity after ln 2 / ln(factor), about 3056 samples.
    EXPECT_LT(out.left[4480 + 3000], 0.1f);
    EXPECT_EQ(out.left[4480 + 3200], 0.1f);
}

TEST_F(VaneLimiterTest, PeaksAboveSevenTenthsOfTheLimitKeepTheGainHeld)
{
    KernelRunner runner = runnerFor(m_limiter);
    Stereo in = both(constant(128 * 120, 0.8f));
    in.left[5] = 2.0f;
    const Stereo out = runner.run(in);
    // 0.8 x 0.5 lies below the threshold: the gain holds, then recovers
    // until the output reaches 0.7 x limit, and stays there.
    EXPECT_EQ(out.left[6], 0.4f);
    EXPECT_EQ(out.left[4400], 0.4f);
    EXPECT_GT(out.left[6000], 0.4f);
    const float settled = out.left.back();
    EXPECT_GT(settled, 0.7f);
    EXPECT_LT(settled, 0.7002f);
    EXPECT_LT(m_limiter.getLimitingGain(), 1.0f);
}

TEST_F(VaneLimiterTest, LampLightsWhileLimitingAndNeverWhileSuspended)
{
    KernelRunner runner = runnerFor(m_limiter);
    runner.run(both(constant(128, 0.5f)));
    EXPECT_EQ(m_limiter.displayLimitingLamp(), 0.0f);
    Stereo burst = both(constant(128, 0.5f));
    burst.right[3] = 1.5f;
    runner.run(burst);
    EXPECT_EQ(m_limiter.displayLimitingLamp(), 1.0f);
    m_limiter.suspend();
    EXPECT_EQ(m_limiter.displayLimitingLamp(), 0.0f);
    m_limiter.resume();
    runner.run(Stereo(128));
    EXPECT_EQ(m_limiter.displayLimitingLamp(), 0.0f); // resume ended the limiting
    runner.run(burst);
    runner.run(Stereo(128 * 60));
    EXPECT_EQ(m_limiter.getLimitingGain(), 1.0f);
    EXPECT_EQ(m_limiter.displayLimitingLamp(), 0.0f);
}

// An absurd input is read at the inputs' bound (+60 dBFS): the gain stays
// at or above its floor of one millionth and the output finite.
TEST_F(VaneLimiterTest, TheGainNeverFallsBelowOneMillionth)
{
    KernelRunner runner = runnerFor(m_limiter);
    Stereo in = both(constant(64, 1e30f));
    const Stereo out = runner.run(in);
    EXPECT_GE(m_limiter.getLimitingGain(), 1e-6f);
    EXPECT_LT(m_limiter.getLimitingGain(), 1e-2f);
    EXPECT_TRUE(allFinite(out));
}

TEST_F(VaneLimiterTest, VolumeRampsOverSevenTicksAndResumeKeepsItsTarget)
{
    KernelRunner runner = runnerFor(m_limiter);
    runner.run(both(constant(128, 0.1f)));
    m_limiter.setParamVolume(0.0f); // -20 dB
    const float target = ExpTable::getGainFromDB(-20.0f);
    const Stereo out = runner.run(both(constant(128 * 8, 0.1f)));
    EXPECT_GT(out.left[895], 0.1f * target);
    EXPECT_EQ(out.left[896], 0.1f * target);
    // Resume starts again from unity without a ramp of its own: the owner
    // sends the volume again.
    m_limiter.resume();
    EXPECT_EQ(runner.run(both(constant(128, 0.1f))).left[0], 0.1f);
    EXPECT_EQ(m_limiter.getRamp().target(0), target);
    m_limiter.setParamVolume(0.0f);
    EXPECT_EQ(runner.run(both(constant(128 * 8, 0.1f))).left[896], 0.1f * target);
}

TEST_F(VaneLimiterTest, InPlaceProcessingMatchesSeparateBuffers)
{
    VaneLimiter other;
    setUpLimiter(other, 44100.0f);
    m_limiter.onControlRate();
    other.onControlRate();
    Stereo a = both(noise(128, 3.0f));
    const Stereo b = a;
    Stereo separate(128);
    const float* in[2] = {b.left.data(), b.right.data()};
    float* out[2] = {separate.left.data(), separate.right.data()};
    other.processBuffer(in, out, 128);
    float* inPlace[2] = {a.left.data(), a.right.data()};
    m_limiter.processBuffer(inPlace, inPlace, 128);
    EXPECT_EQ(a.left, separate.left);
    EXPECT_EQ(a.right, separate.right);
    EXPECT_NEAR(std::max(peak(a.left), peak(a.right)), 1.0f, 1e-6f);
}

// Audio Out hands the limiter samples it sanitized itself: read as they
// are, they give the bits of the sanitizing path, in quiet blocks and in
// loud ones, and a block is reported at rest exactly when every output of
// it lies within the threshold.
TEST_F(VaneLimiterTest, SanitizedInputsGiveTheBitsOfTheSanitizingPathAndTheBlocksAtRestAreReported)
{
    VaneLimiter other;
    setUpLimiter(other, 44100.0f);
    // Quiet, loud (limited), quiet again while the gain recovers, quiet at
    // rest; a -0 and the largest sanitized values among them.
    Stereo in = concat(both(sine(1000, 300.0, 0.2)), both(noise(700, 1000.0f)));
    in = concat(in, both(sine(6000, 300.0, 0.2)));
    in.left[5] = -0.0f;
    in.right[1200] = -1000.0f;
    Stereo a(in.size()), b(in.size());
    int atRest = 0;
    for (size_t done = 0; done < in.size(); done += 64) {
        if (done % 128 == 0) {
            m_limiter.onControlRate();
            other.onControlRate();
        }
        const int n = static_cast<int>(std::min<size_t>(64, in.size() - done));
        const float* x[2] = {in.left.data() + done, in.right.data() + done};
        float* outA[2] = {a.left.data() + done, a.right.data() + done};
        float* outB[2] = {b.left.data() + done, b.right.data() + done};
        const bool quietA = m_limiter.processBuffer(x, outA, n);
        const bool quietB = other.processSanitizedBuffer(x, outB, n);
        ASSERT_EQ(quietA, quietB) << done;
        if (quietA) {
            ++atRest;
            for (int i = 0; i < n; ++i)
                ASSERT_LE(std::max(std::fabs(outA[0][i]), std::fabs(outA[1][i])), m_limiter.getThreshold()) << done;
        }
    }
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(a.left[i]), std::bit_cast<uint32_t>(b.left[i])) << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(a.right[i]), std::bit_cast<uint32_t>(b.right[i])) << i;
    }
    EXPECT_GT(atRest, 10);
    EXPECT_LT(atRest, static_cast<int>(in.size() / 64));
}


// An owner that passes a block at rest itself (Audio Out) tests it for
// quiet from the block's lowest and highest sample: at every gain at rest
// (the volume alone, and the volume with a held limiting gain), in the
// rounding to nearest and the audio thread's rounding toward minus
// infinity, for samples of either sign within a few hundred steps of the
// threshold on either channel, that test says what the frame test of the
// block says.
TEST_F(VaneLimiterTest, TheQuietTestFromABlocksRangeIsTheFrameTest)
{
    m_limiter.setParamVolume(0.43f);
    m_limiter.setParamHold(1.0f);
    KernelRunner runner = runnerFor(m_limiter);
    runner.run(both(constant(128 * 10, 0.1f)));
    struct Rounding {
        explicit Rounding(unsigned mode) : m_uSaved(_mm_getcsr()) { _mm_setcsr((m_uSaved & ~0x6000u) | mode); }
        ~Rounding() { _mm_setcsr(m_uSaved); }
        unsigned m_uSaved;
    };
    for (const bool held : {false, true}) {
        if (held) {
            // A loud frame: the limiting gain falls and is held.
            Stereo loud = both(constant(64, 0.1f));
            loud.left[3] = 7.0f;
            runner.run(loud);
            ASSERT_LT(m_limiter.getLimitingGain(), 1.0f);
        }
        for (const unsigned mode : {0x0000u, 0x2000u}) {
            const Rounding rounding(mode);
            int quietBlocks = 0;
            int loudBlocks = 0;
            VaneLimiter probe = m_limiter;
            float g = 0.0f;
            ASSERT_TRUE(probe.startBlock(g)) << held;
            const float edge = probe.getThreshold() / g;
            for (int channel = 0; channel < 2; ++channel) {
                for (const float sign : {1.0f, -1.0f}) {
                    float x = sign * edge;
                    for (int k = 0; k < 300; ++k)
                        x = std::nextafter(x, 0.0f);
                    for (int k = 0; k < 600; ++k, x = std::nextafter(x, sign * 2.0f * edge)) {
                        Stereo block = both(constant(8, 0.1f));
                        block.right[6] = -0.2f;
                        (channel == 0 ? block.left : block.right)[3] = x;
                        const float* in[2] = {block.left.data(), block.right.data()};
                        Stereo out(8);
                        float* outs[2] = {out.left.data(), out.right.data()};
                        VaneLimiter frames = m_limiter;
                        const bool quiet = frames.processSanitizedBuffer(in, outs, 8);
                        float lowest = 0.0f;
                        float highest = 0.0f;
                        for (int i = 0; i < 8; ++i) {
                            lowest = std::min({lowest, block.left[i], block.right[i]});
                            highest = std::max({highest, block.left[i], block.right[i]});
                        }
                        VaneLimiter range = m_limiter;
                        float gain = 0.0f;
                        ASSERT_TRUE(range.startBlock(gain));
                        ASSERT_EQ(gain, g);
                        ASSERT_EQ(range.staysQuiet(lowest, highest, gain), quiet)
                            << held << " " << mode << " " << channel << " " << x;
                        ++(quiet ? quietBlocks : loudBlocks);
                    }
                }
            }
            EXPECT_GT(quietBlocks, 1000) << held << " " << mode;
            EXPECT_GT(loudBlocks, 1000) << held << " " << mode;
        }
    }
}

} // namespace

}  // namespace VaneLimiter_test
