/*
 * Checks the gain fades around overdubs and the cross-fade block that closes a first recording
 * pass. The fixture sends blocks of numbered or constant frames through one LoopSmoother, whose
 * state carries over from call to call, so the order of the calls within a test is part of what it
 * checks. Fades last 512 frames whatever the block sizes.
 */
#include "src/components/LoopMachine/LoopSmoother_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace LoopSmoother_test {

using QZ::AB::AudioBlock;
using QZ::VANE::COMP::LoopSmoother;

namespace {

struct SmootherFixture : ::testing::Test {
    LoopSmoother smoother;
    AudioBlock in, out;
    void SetUp() override
    {
        smoother.init();
        out.allocateBuffers(2, 4096);
    }
    // A block of n frames whose value is its running frame number (left)
    // and its negation (right), counted from `first`.
    bool run(int n, bool play, bool record, float first = 1.0f, float step = 1.0f)
    {
        // The input's frame count is what tells processBuffer the block size, since the output
        // stays at 4096 frames. So n may be 0 but not more than 4096.
        in.allocateBuffers(2, uint32_t(n));
        for (int i = 0; i < n; ++i) {
            in.getChannel(0)[i] = first + step * float(i);
            in.getChannel(1)[i] = -(first + step * float(i));
        }
        return smoother.processBuffer(in, out, play, record);
    }
    // Output gains of a block of ones.
    std::vector<float> gains(int n, bool play, bool record)
    {
        // With step 0 each left input sample is 1, so the output sample is the gain itself.
        run(n, play, record, 1.0f, 0.0f);
        return std::vector<float>(out.getChannel(0), out.getChannel(0) + n);
    }
};

} // namespace

TEST_F(SmootherFixture, OverdubFadesTheInputInOverFiveHundredTwelveFramesAcrossBlocks)
{
    std::vector<float> all;
    // The fade spans all three blocks: 100 + 300 frames leave 112 for the last one, whose other 88
    // frames pass at full gain.
    for (int block : {100, 300, 200}) {
        auto g = gains(block, true, true);
        all.insert(all.end(), g.begin(), g.end());
    }
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ(all[size_t(i)], float(i) / 512.0f) << i;
    for (size_t i = 512; i < all.size(); ++i)
        ASSERT_EQ(all[i], 1.0f) << i;
    EXPECT_FALSE(smoother.isFadingOut());
}

TEST_F(SmootherFixture, LeavingOverdubFadesOutKeepsTheTailAndThenSilences)
{
    gains(600, true, true);
    std::vector<float> all;
    auto g = gains(300, true, false);
    EXPECT_TRUE(smoother.isFadingOut());
    all.insert(all.end(), g.begin(), g.end());
    g = gains(300, true, false);
    // The fade ends 212 frames into this block, yet the flag must hold until the next block, as
    // the frames before that point still carry the tail.
    EXPECT_TRUE(smoother.isFadingOut()) << "set through the block in which the fade ends";
    all.insert(all.end(), g.begin(), g.end());
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ(all[size_t(i)], float(512 - i) / 512.0f) << i;
    for (size_t i = 512; i < 600; ++i)
        ASSERT_EQ(all[i], 0.0f) << "silence after the fade-out, frame " << i;
    EXPECT_EQ(gains(10, true, false)[0], 1.0f) << "later blocks pass again";
    EXPECT_FALSE(smoother.isFadingOut());
}

TEST_F(SmootherFixture, ReenteringOverdubDuringAFadeOutContinuesFromTheGainReached)
{
    gains(600, true, true);
    gains(128, true, false); // fade-out reaches 384/512
    const auto g = gains(4, true, true);
    EXPECT_FLOAT_EQ(g[0], 384.0f / 512.0f);
    EXPECT_FLOAT_EQ(g[1], 385.0f / 512.0f);
    EXPECT_FALSE(smoother.isFadingOut());
}

TEST_F(SmootherFixture, AFirstPassEndsWithTheCrossFadeFromItsLastFramesIntoThePreRoll)
{
    // Pre-roll 1..1000 while idle, then record 1001..3000, then stop.
    EXPECT_FALSE(run(1000, false, false, 1.0f));
    EXPECT_FALSE(run(2000, false, true, 1001.0f));
    // An empty block is enough to signal the stop: the transition builds the tail, not the number
    // of frames.
    ASSERT_TRUE(run(0, true, false));
    const AudioBlock& tail = smoother.getTailBlock();
    ASSERT_EQ(tail.getFrameCount(), 512u);
    const float* l = tail.getChannel(0);
    const float* r = tail.getChannel(1);
    // Reference weights from the same recurrence.
    const double c = 9.41238823040901e-06;
    double d = 1.0, dt = 0.0, s = 0.0, st = std::sin(M_PI / 1024.0);
    // At k = 0 the weights are 1 and 0, giving 2489. At k = 1 they are about 0.99999 and 0.00307,
    // so 2490 and 490 give about 2491.48. Each increment is updated before its weight.
    for (int k = 0; k < 512; ++k) {
        const float recorded = float(2489 + k); // the last 512 recorded, oldest first
        const float preRoll = float(489 + k);   // the 512 idle frames before the recording
        ASSERT_FLOAT_EQ(l[k], float(d) * recorded + float(s) * preRoll) << k;
        ASSERT_FLOAT_EQ(r[k], -l[k]) << k;
        if (k == 511) {
            EXPECT_NEAR(s, 0.99999, 1e-5);
        }
        dt -= c * d;
        d += dt;
        st -= c * s;
        s += st;
    }
    EXPECT_FLOAT_EQ(l[0], 2489.0f) << "frame 0 is the oldest recorded frame at weight 1";
    // The rings are unchanged: an empty pass rebuilds the same block.
    const std::vector<float> first(l, l + 512);
    // The copy above is needed because l points into the block that this second pass rebuilds.
    // With no frames in either call, the rings keep their content.
    run(0, false, true);
    ASSERT_TRUE(run(0, false, false));
    EXPECT_EQ(std::vector<float>(tail.getChannel(0), tail.getChannel(0) + 512), first);
}

TEST_F(SmootherFixture, AShortFirstPassUsesZerosWhereNothingWasHeard)
{
    EXPECT_FALSE(run(100, false, true, 1.0f));
    ASSERT_TRUE(run(1, false, false));
    const float* l = smoother.getTailBlock().getChannel(0);
    EXPECT_EQ(l[0], 0.0f);
    // 100 recorded frames fill positions 412 to 511. Position 411 must stay zero, so the one frame
    // of the stopping block does not count as recorded.
    EXPECT_EQ(l[411], 0.0f);
    EXPECT_GT(l[412], 0.0f) << "the recorded frames are the newest of the ring";
    EXPECT_FALSE(run(10, true, false)) << "the cross-fade is built once";
}

}  // namespace LoopSmoother_test
