/*
 * Checks a streaming sample-rate converter: the mode and delay it picks for a pair of rates, its
 * output against ideal or directly computed signals, and its handling of masks, tails, missing
 * buffers and unusable rates. The signal tests hold one vector per channel, set a converter up
 * with init and push the signal through run, which feeds it block by block and joins the outputs.
 * The converter carries sample history and a read position from one convert call to the next, so
 * call order and chunk sizes matter. The output count has to be asked before each conversion,
 * because converting moves the position that the count depends on.
 */
#include "ab/src/SampleRateConverter_DSP.h"

#include "ab/src/AudioBlockArray_AB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace SampleRateConverter_test {

using QZ::AB::AudioBlock;
using QZ::AB::AudioBlockArray;
using QZ::DSP::SampleRateConverter;
using Src = SampleRateConverter;

namespace {

constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<std::vector<float>>;

// Runs a multichannel signal through the converter in chunks of the given
// sizes (cycled), asking for as many outputs as each chunk supports.
Signal run(Src& src, const Signal& in, std::vector<unsigned> chunks, size_t maxOut = SIZE_MAX)
{
    // The channel count and length come from the input itself, so the signal needs at least one
    // channel, and every channel must be as long as the first.
    const unsigned channels = unsigned(in.size());
    Signal out(channels);
    size_t pos = 0;
    size_t ci = 0;
    // The output limit is tested between chunks, not inside one, so the result can exceed maxOut
    // by part of a chunk.
    while (pos < in[0].size() && out[0].size() < maxOut) {
        // The last chunk is cut to what is left. With 4000 frames and sizes 64, 17, 300, ten
        // cycles take 3810 frames, then 64 and 17 follow, and the final chunk is 109 instead of
        // 300.
        unsigned n = unsigned(std::min<size_t>(chunks[ci++ % chunks.size()], in[0].size() - pos));
        unsigned m = src.getOutputFramesFor(n);
        AudioBlock ib, ob;
        ib.allocateBuffers(channels, n);
        ob.allocateBuffers(channels, m);
        for (unsigned c = 0; c < channels; ++c) {
            std::copy(in[c].begin() + long(pos), in[c].begin() + long(pos + n), ib.getChannel(c));
            // The fill value lies far outside the test signals, so an output frame that the
            // converter skips shows up as a wrong value instead of passing as silence.
            std::fill(ob.getChannel(c), ob.getChannel(c) + m, -99.0f);
        }
        src.convert(ib, ob);
        for (unsigned c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), ob.getChannel(c), ob.getChannel(c) + m);
        pos += n;
    }
    return out;
}

Signal constant(unsigned channels, size_t frames, float v)
{
    return Signal(channels, std::vector<float>(frames, v));
}

Signal sine(double freq, double rate, size_t frames)
{
    Signal s(1, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        s[0][i] = float(std::sin(kTwoPi * freq * double(i) / rate));
    return s;
}

// One row of expected set-up results. The step and the fraction num / den together give the input
// frames advanced per output frame. The latency is in whole input samples, while latencyMs keeps
// the unrounded delay.
struct ModeCase {
    float in, out;
    int quality;
    int mode;
    int step;
    float num, den;
    unsigned taps;
    unsigned latency;
    float latencyMs;
};

} // namespace

TEST(SampleRateConverter, ChoosesModeStepAndLatency)
{
    // The generic rows follow from the rates. For 48000 to 44100 the step is 1 and the numerator
    // 48000 - 44100 = 3900. The 8-point kernel is stretched by 48000 / 44100 to 8.707 samples,
    // hence 9 taps, and half of that, 4.354, rounds to a latency of 4. For 96000 the half width
    // 8.7075 rounds up to 9.
    const ModeCase cases[] = {
        {44100, 44100, 2, Src::eModeBypass, 1, 0, 44100, 0, 0, 0.0f},
        {44100, 88200, 2, Src::eModeDouble, 0, 1, 2, 16, 8, 8000.0f / 44100},
        {88200, 44100, 2, Src::eModeHalf, 2, 0, 44100, 16, 16, 16000.0f / 88200},
        {44100, 132300, 2, Src::eModeIntUp, 0, 1, 3, 16, 8, 8000.0f / 44100},
        {132300, 44100, 2, Src::eModeIntDown, 3, 0, 44100, 16, 24, 24000.0f / 132300},
        {48000, 44100, 2, Src::eModeGeneric, 1, 3900, 44100, 9, 4, 0.0907f},
        {48000, 44100, 0, Src::eModeGeneric, 1, 3900, 44100, 5, 2, 2.1769f / 48},
        {96000, 44100, 2, Src::eModeGeneric, 2, 7800, 44100, 18, 9, 8.7075f / 96},
        {44100, 48000, 2, Src::eModeGeneric, 0, 44100, 48000, 8, 4, 4000.0f / 44100},
        {44100, 48000, 1, Src::eModeGeneric, 0, 44100, 48000, 6, 3, 3000.0f / 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " q" << c.quality);
        Src src;
        src.init(c.in, c.out, 2, Src::eQuality(c.quality));
        EXPECT_EQ(src.getMode(), c.mode);
        EXPECT_EQ(src.getIntegerStep(), c.step);
        EXPECT_FLOAT_EQ(src.getStepNumerator(), c.num);
        EXPECT_FLOAT_EQ(src.getStepDenominator(), c.den);
        // Bypass uses no kernel, so its tap count is left out of the comparison and the 0 in the
        // table is just a filler.
        if (c.mode != Src::eModeBypass) {
            EXPECT_EQ(src.getTapCount(), c.taps);
        }
        EXPECT_EQ(src.getLatencySamples(), c.latency);
        EXPECT_NEAR(src.getLatencyMs(), c.latencyMs, 1e-3);
        // One pending input frame at fraction zero is the starting state. The tail and
        // invalid-rate tests expect the same state after a flush and after a rejected set-up.
        EXPECT_EQ(src.getPendingInput(), 1);
        EXPECT_EQ(src.getFractionalPosition(), 0.0f);
    }
}

TEST(SampleRateConverter, HalfWidthOfGenericDownsampling)
{
    Src src;
    src.init(48000, 44100, 1, Src::eQualityHigh);
    // 8 points over a ratio of 0.91875: half width 4.3537 samples.
    EXPECT_NEAR(src.getLatencyMs() * 48.0f, 4.3537f, 1e-3);
}

TEST(SampleRateConverter, DcGainIsOneAfterLatency)
{
    struct Case {
        float in, out;
        int quality;
        float tolerance;
    };
    const Case cases[] = {
        {44100, 88200, 2, 1e-4f}, {88200, 44100, 2, 1e-4f}, {44100, 132300, 2, 1e-4f},
        {132300, 44100, 2, 1e-4f}, {44100, 176400, 2, 1e-4f}, {44100, 48000, 0, 1e-5f},
        {44100, 48000, 1, 1e-5f}, {44100, 48000, 2, 2e-3f}, {32000, 44100, 2, 2e-3f},
        // Downsampling stretches the kernel; its sampled sum is only close to one.
        {48000, 44100, 2, 2e-2f}, {96000, 44100, 2, 2e-2f}, {48000, 44100, 0, 2e-2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " q" << c.quality);
        Src src;
        src.init(c.in, c.out, 2, Src::eQuality(c.quality));
        Signal out = run(src, constant(2, 4000, 1.0f), {64, 17, 300});
        // Skips the start, where the taps still reach back to the zeros before the stream. The
        // latency plus 20 input samples is turned into output frames: for 44100 to 88200 that is
        // (8 + 20) * 2 + 2 = 58.
        size_t skip = size_t((src.getLatencySamples() + 20) * src.getRatio()) + 2;
        // Without this check a converter that returned too few frames would pass, as the loop
        // below would have nothing to compare.
        ASSERT_GT(out[0].size(), skip + 100);
        for (size_t i = skip; i < out[0].size(); ++i) {
            ASSERT_NEAR(out[0][i], 1.0f, c.tolerance) << "at " << i;
            // Both channels get the same input, so they must agree to the last bit, not just
            // within the tolerance.
            ASSERT_EQ(out[0][i], out[1][i]);
        }
    }
}

TEST(SampleRateConverter, OutputStandsAtTheStatedTime)
{
    // A sine through the converter matches the ideal sine at input time
    // k * in / out - half width.
    struct Case {
        float in, out;
        int quality;
        double halfWidth;
        double tolerance;
    };
    // The half widths are the exact ones, not the rounded latency. For 48000 to 44100 at 8 points,
    // 8 / 1.8375 = 4.354. Using 4 instead would shift this sine by 0.354 samples, an error of
    // about 0.02, which is as large as the tolerance itself.
    const Case cases[] = {
        {44100, 88200, 2, 8.0, 2e-3},   {88200, 44100, 2, 16.0, 2e-3},  {44100, 132300, 2, 8.0, 2e-3},
        {132300, 44100, 2, 24.0, 2e-3}, {44100, 48000, 2, 4.0, 5e-3},   {48000, 44100, 2, 8.0 / 1.8375, 2e-2},
        {48000, 44100, 1, 6.0 / 1.8375, 3e-2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " q" << c.quality);
        Src src;
        src.init(c.in, c.out, 1, Src::eQuality(c.quality));
        const double f = 441.0;
        Signal out = run(src, sine(f, c.in, 6000), {128, 31});
        double step = double(c.in) / double(c.out);
        double worst = 0;
        // Starts about 200 input samples in, well past the widest kernel here (half width 24), so
        // the zeros before the stream no longer count. For 48000 to 44100 the step is 1.088 and
        // the first output compared is 183.
        for (size_t k = size_t(200 / step); k < out[0].size(); ++k) {
            double t = double(k) * step - c.halfWidth;
            double ideal = std::sin(kTwoPi * f * t / c.in);
            worst = std::max(worst, std::fabs(ideal - out[0][k]));
        }
        EXPECT_LT(worst, c.tolerance);
    }
}

TEST(SampleRateConverter, UpsamplingPassesEveryLthInputSampleEightBack)
{
    // Whole-number upsampling must hand the original samples through bit for bit, which is why the
    // comparison is exact. At factor 3, output 24 is input 0 and output 27 is input 1.
    for (float factor : {2.0f, 3.0f, 4.0f}) {
        Src src;
        src.init(44100, 44100 * factor, 1, Src::eQualityHigh);
        Signal in(1, std::vector<float>(500));
        for (size_t i = 0; i < in[0].size(); ++i)
            in[0][i] = float((i * 7919) % 101) / 50.0f - 1.0f;
        Signal out = run(src, in, {40, 9});
        unsigned L = unsigned(factor);
        for (size_t n = 8; n * L < out[0].size(); ++n)
            ASSERT_EQ(out[0][n * L], in[0][n - 8]) << "factor " << L << " at " << n;
    }
}

TEST(SampleRateConverter, FactorTwoOutputsFollowTheWindowedSincFormula)
{
    // Doubling: output 2n is x[n - 8], output 2n + 1 the 16 taps at half a
    // sample. Halving: output m is centred on input 2m - 16 with the taps at
    // odd distances q, weighted by the gain 0.5. Input before the stream is 0.
    Signal in(1, std::vector<float>(700));
    for (size_t i = 0; i < in[0].size(); ++i)
        in[0][i] = float((i * 7919) % 211) / 105.0f - 1.0f;
    // Gives zeros before the stream, matching the empty history of a fresh converter. There is no
    // upper bound check: the sums below stay within the input, the highest index being 699 when
    // doubling and 697 when halving.
    auto x = [&](long i) { return i < 0 ? 0.0 : double(in[0][size_t(i)]); };

    Src up;
    up.init(44100, 88200, 1, Src::eQualityHigh);
    Signal doubled = run(up, in, {64, 5, 128});
    ASSERT_EQ(doubled[0].size(), 2 * in[0].size());
    for (long k = 0; k < long(doubled[0].size()); ++k) {
        const long n = k / 2;
        double expected = x(n - 8);
        if (k % 2 == 1) {
            expected = 0.0;
            // The kernel argument runs from -7.5 to 7.5 while the input index runs down from n to
            // n - 15. The two largest weights, at j = 7 and 8, fall on x[n - 7] and x[n - 8], so
            // output 17 lies halfway between inputs 0 and 1.
            for (long j = 0; j < 16; ++j)
                expected += Src::kaisersinc(0.5f + float(j) - 8.0f, 16, 8.0f) * x(n - j);
        }
        ASSERT_NEAR(doubled[0][size_t(k)], expected, 1e-5) << "output " << k;
    }

    Src down;
    down.init(88200, 44100, 1, Src::eQualityHigh);
    // The odd chunk of 5 frames makes a step of two input frames straddle a chunk boundary, so the
    // carried position is tested along with the kernel.
    Signal halved = run(down, in, {64, 5, 128});
    ASSERT_EQ(halved[0].size(), in[0].size() / 2);
    for (long m = 0; m < long(halved[0].size()); ++m) {
        const long centre = 2 * m - 16;
        double expected = x(centre);
        // Even distances are left out because there the kernel argument is a whole number other
        // than zero, where the kernel is zero. That leaves 16 odd taps besides the centre, the
        // furthest at 2m - 1, so no input beyond frame 2m is needed.
        for (long q = -15; q <= 15; q += 2)
            expected += Src::kaisersinc(float(q) / 2.0f, 16, 8.0f) * x(centre + q);
        ASSERT_NEAR(halved[0][size_t(m)], 0.5 * expected, 1e-5) << "output " << m;
    }
}

// The same input goes through two equal converters, once in a single block and once in small
// uneven pieces. Exact equality holds only if history and position are carried over without loss.
TEST(SampleRateConverter, ChunkingDoesNotChangeTheResult)
{
    const float rates[][2] = {{44100, 88200}, {88200, 44100}, {48000, 44100}, {44100, 48000}, {96000, 44100},
                              {44100, 132300}, {22050, 44100}, {176400, 44100}};
    for (const auto& r : rates) {
        SCOPED_TRACE(testing::Message() << r[0] << " -> " << r[1]);
        Signal in = sine(1000.0, r[0], 3000);
        Src a, b;
        a.init(r[0], r[1], 1, Src::eQualityHigh);
        b.init(r[0], r[1], 1, Src::eQualityHigh);
        Signal whole = run(a, in, {3000});
        // Some pieces are shorter than one output step. For 176400 to 44100 an output takes four
        // input frames, so a piece of 1, 2 or 3 frames may give no output at all and must still be
        // remembered.
        Signal pieces = run(b, in, {1, 7, 64, 3, 250, 2});
        size_t n = std::min(whole[0].size(), pieces[0].size());
        // Makes sure that most of the signal is compared. For 88200 to 44100 it asks for more than
        // 1000 frames out of about 1500.
        ASSERT_GT(n, 2000u * r[1] / r[0]);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(whole[0][i], pieces[0][i]) << "at " << i;
    }
}

TEST(SampleRateConverter, ProducesAsManyOutputsAsTheRatioOverTime)
{
    // The total is what counts here: a rounding error in each chunk's output count would add up
    // over the many calls and move the sum more than one frame from 48000.
    Src src;
    src.init(44100, 48000, 1, Src::eQualityHigh);
    Signal out = run(src, constant(1, 44100, 0.0f), {512, 100, 33});
    // One second in, one second out (within one frame).
    EXPECT_NEAR(double(out[0].size()), 48000.0, 1.0);
    EXPECT_GE(src.getPendingInput(), 0);
}

TEST(SampleRateConverter, BookkeepingWithoutSignalMatchesProcessing)
{
    Src active, silent;
    active.init(48000, 44100, 1, Src::eQualityHigh);
    silent.init(48000, 44100, 1, Src::eQualityHigh);
    for (unsigned n : {64u, 13u, 512u, 1u, 99u}) {
        unsigned m = active.getOutputFramesFor(n);
        ASSERT_EQ(m, silent.getOutputFramesFor(n));
        AudioBlock ib, ob;
        ib.allocateBuffers(1, n);
        std::fill(ib.getChannel(0), ib.getChannel(0) + n, 0.5f);
        ob.allocateBuffers(1, m);
        active.convert(ib, ob);
        // The silent converter gets no samples, just the two frame counts, and updateStatus then
        // moves its position. It has to stay in step with the active one, or sound that resumes
        // after silence would start at the wrong time.
        silent.setFrameCounts(n, m);
        silent.updateStatus();
        EXPECT_EQ(active.getPendingInput(), silent.getPendingInput());
        EXPECT_FLOAT_EQ(active.getFractionalPosition(), silent.getFractionalPosition());
    }
}

TEST(SampleRateConverter, SilentChannelIsNotWrittenAndRestartsClean)
{
    Src src, fresh;
    src.init(44100, 48000, 2, Src::eQualityHigh);
    fresh.init(44100, 48000, 2, Src::eQualityHigh);
    Signal in = sine(500.0, 44100, 64);
    // Converts one block with the same samples in both channels and returns channel 1. The mask
    // marks silent channels, bit 1 standing for channel 1, and the sentinel shows whether the
    // output was written.
    auto convertOnce = [](Src& s, const std::vector<float>& x, uint16_t mask, float sentinel) {
        AudioBlock ib, ob;
        unsigned m = s.getOutputFramesFor(unsigned(x.size()));
        ib.allocateBuffers(2, unsigned(x.size()));
        ob.allocateBuffers(2, m);
        for (unsigned c = 0; c < 2; ++c) {
            std::copy(x.begin(), x.end(), ib.getChannel(c));
            std::fill(ob.getChannel(c), ob.getChannel(c) + m, sentinel);
        }
        ib.setChannelMask(mask);
        s.convert(ib, ob);
        return std::vector<float>(ob.getChannel(1), ob.getChannel(1) + m);
    };
    // This first call puts real signal into channel 1's history, so that leftovers would be heard
    // in the last comparison if the masked call did not clear them.
    convertOnce(src, in[0], 0, 0.0f);
    std::vector<float> masked = convertOnce(src, in[0], 0x2, 7.0f);
    for (float v : masked)
        ASSERT_EQ(v, 7.0f);
    // Bring the fresh converter's position to the same place, then compare
    // the channel that restarted with a converter that never saw a signal.
    convertOnce(fresh, std::vector<float>(64, 0.0f), 0, 0.0f);
    // The fresh converter also needs two blocks of 64 before the compared one. The fractional
    // position depends on the frames already consumed, and a different position would give
    // different samples even with a clean history.
    convertOnce(fresh, std::vector<float>(64, 0.0f), 0, 0.0f);
    std::vector<float> a = convertOnce(src, in[0], 0, 0.0f);
    std::vector<float> b = convertOnce(fresh, in[0], 0, 0.0f);
    EXPECT_EQ(a, b);
}

TEST(SampleRateConverter, TailFlushesAndResets)
{
    Src src, fresh;
    src.init(44100, 88200, 1, Src::eQualityHigh);
    fresh.init(44100, 88200, 1, Src::eQualityHigh);
    // An impulse at the last input frame comes out after the latency when
    // the tail asks for enough outputs.
    AudioBlock ib, ob;
    ib.allocateBuffers(1, 4);
    std::fill(ib.getChannel(0), ib.getChannel(0) + 4, 0.0f);
    ib.getChannel(0)[3] = 1.0f;
    // Four input frames would normally give 8 outputs when doubling. The impulse at frame 3
    // appears at output (3 + 8) * 2 = 22, so the tail needs room for at least 23.
    ob.allocateBuffers(1, 40);
    src.convertTail(ib, ob);
    EXPECT_FLOAT_EQ(ob.getChannel(0)[(3 + 8) * 2], 1.0f);
    EXPECT_EQ(src.getPendingInput(), 1);
    EXPECT_EQ(src.getFractionalPosition(), 0.0f);
    Signal in = sine(1000.0, 44100, 300);
    // After the flush the converter must behave like one just set up: the impulse left in its
    // history would otherwise leak into this signal.
    EXPECT_EQ(run(src, in, {300}), run(fresh, in, {300}));
}

TEST(SampleRateConverter, BypassCopiesAndPassesMarks)
{
    Src src;
    src.init(48000, 48000, 2, Src::eQualityHigh);
    AudioBlock ib, ob;
    ib.allocateBuffers(2, 8);
    ob.allocateBuffers(2, 8);
    for (unsigned i = 0; i < 8; ++i) {
        ib.getChannel(0)[i] = float(i);
        ib.getChannel(1)[i] = -float(i);
        ob.getChannel(0)[i] = ob.getChannel(1)[i] = 42.0f;
    }
    // Marks channel 1 as silent. Its output keeps the earlier 42, so a reader has to consult the
    // mask, which bypass passes on to the output block.
    ib.setChannelMask(0x2);
    src.convert(ib, ob);
    EXPECT_EQ(ob.getChannel(0)[5], 5.0f);
    EXPECT_EQ(ob.getChannel(1)[5], 42.0f);
    EXPECT_EQ(ob.getChannelMask(), 0x2);
    ib.setInactive(true);
    // The input is changed so that a copy would be noticed. For an inactive block just the mark is
    // passed on, and the output keeps the 5 from the previous call.
    ib.getChannel(0)[5] = 100.0f;
    src.convert(ib, ob);
    EXPECT_TRUE(ob.isInactive());
    EXPECT_EQ(ob.getChannel(0)[5], 5.0f);
}

TEST(SampleRateConverter, BypassNeverWritesBeyondTheOutputBuffers)
{
    Src src;
    src.init(44100, 44100, 1, Src::eQualityHigh);
    AudioBlock ib, ob;
    ib.allocateBuffers(1, 16);
    for (unsigned i = 0; i < 16; ++i)
        ib.getChannel(0)[i] = float(i);
    ob.allocateBuffers(1, 8);
    // With a frame count of 0 but room for 8, the limit has to come from the allocated size. Of
    // the 16 input frames 8 are copied, and the output's count is set to match.
    ob.setFrameCount(0);
    src.convert(ib, ob);
    EXPECT_EQ(ob.getChannel(0)[7], 7.0f);
    EXPECT_EQ(ob.getFrameCount(), 8u);
}

TEST(SampleRateConverter, ArrayNumbersChannelsAcrossBlocks)
{
    Src single, array;
    single.init(44100, 48000, 3, Src::eQualityHigh);
    array.init(44100, 48000, 3, Src::eQualityHigh);
    Signal in(3);
    // Each channel has its own frequency, 300, 600 and 900 Hz, so swapped channels or mixed-up
    // histories cannot go unnoticed.
    for (unsigned c = 0; c < 3; ++c)
        in[c] = sine(300.0 * (c + 1), 44100, 256)[0];
    Signal expect = run(single, in, {256});
    AudioBlockArray ia, oa;
    unsigned m = array.getOutputFramesFor(256);
    for (unsigned b = 0; b < 2; ++b) {
        auto* ib = new AudioBlock;
        auto* ob = new AudioBlock;
        // The blocks hold one and two channels. Counted across the array, channel 0 is the first
        // block's, and 1 and 2 are the second block's, which must match the three channels of a
        // single block.
        ib->allocateBuffers(b == 0 ? 1 : 2, 256);
        ob->allocateBuffers(b == 0 ? 1 : 2, m);
        ia.append(ib);
        oa.append(ob);
    }
    std::copy(in[0].begin(), in[0].end(), ia.getBlock(0)->getChannel(0));
    std::copy(in[1].begin(), in[1].end(), ia.getBlock(1)->getChannel(0));
    std::copy(in[2].begin(), in[2].end(), ia.getBlock(1)->getChannel(1));
    ia.setFrames(256);
    oa.setFrames(m);
    array.convert(ia, oa);
    ASSERT_EQ(expect[0].size(), m);
    for (unsigned k = 0; k < m; ++k) {
        ASSERT_EQ(oa.getBlock(0)->getChannel(0)[k], expect[0][k]);
        ASSERT_EQ(oa.getBlock(1)->getChannel(0)[k], expect[1][k]);
        ASSERT_EQ(oa.getBlock(1)->getChannel(1)[k], expect[2][k]);
    }
}

TEST(SampleRateConverter, NullInputChannelReadsZeros)
{
    Src src;
    src.init(44100, 88200, 1, Src::eQualityHigh);
    AudioBlock ob;
    ob.allocateBuffers(1, 64);
    // A block with one channel but no buffer: read from the zero buffer.
    AudioBlock ib;
    ib.allocateBuffers(1, 0);
    // The frame count is set by hand because the allocation gave none. When doubling, 32 input
    // frames fill the 64 outputs checked below.
    ib.setFrameCount(32);
    src.convert(ib, ob);
    for (unsigned k = 0; k < 64; ++k)
        ASSERT_EQ(ob.getChannel(0)[k], 0.0f);
}

TEST(SampleRateConverter, InvalidRatesLeaveItUninitialisedAndConvertTouchesNothing)
{
    const float pairs[][2] = {{0.0f, 44100.0f},
                              {44100.0f, -1.0f},
                              {44100.0f, std::numeric_limits<float>::quiet_NaN()},
                              // Rate pairs no audio stream has (a corrupt header): no giant tables.
                              {1.0f, 4294967295.0f},
                              {4294967295.0f, 1.0f}};
    for (const auto& r : pairs) {
        SCOPED_TRACE(testing::Message() << r[0] << " -> " << r[1]);
        Src src;
        // A valid set-up comes first, so the rejected one has a working state to replace. If the
        // old mode stayed in force, the convert calls below would overwrite the 7s.
        src.init(44100, 88200, 2, Src::eQualityHigh);
        src.init(r[0], r[1], 2, Src::eQualityHigh); // also releases the earlier set-up
        EXPECT_EQ(src.getMode(), Src::eModeNone);
        AudioBlock ib, ob;
        ib.allocateBuffers(2, 8);
        ob.allocateBuffers(2, 8);
        std::fill(ib.getChannel(0), ib.getChannel(0) + 8, 0.5f);
        std::fill(ob.getChannel(0), ob.getChannel(0) + 8, 7.0f);
        src.convert(ib, ob);
        src.convertTail(ib, ob);
        EXPECT_EQ(std::vector<float>(ob.getChannel(0), ob.getChannel(0) + 8), std::vector<float>(8, 7.0f));
        EXPECT_EQ(src.getPendingInput(), 1);
    }
    // The largest ratio still accepted.
    Src src;
    // The ratio is 384000 / 8000 = 48, a whole number, hence the integer upsampling mode.
    src.init(8000.0f, 384000.0f, 2, Src::eQualityHigh);
    EXPECT_EQ(src.getMode(), Src::eModeIntUp);
}

TEST(SampleRateConverter, KernelsAndHelpers)
{
    EXPECT_EQ(Src::kaisersinc(0.0f, 16, 8.0f), 1.0f);
    EXPECT_FLOAT_EQ(Src::kaisersinc(0.3f, 16, 8.0f), Src::kaisersinc(-0.3f, 16, 8.0f));
    EXPECT_NEAR(Src::kaisersinc(1.0f, 16, 8.0f), 0.0f, 1e-6);
    EXPECT_EQ(Src::InterpolCoefficients::bino(5, 2), 10u);
    EXPECT_EQ(Src::InterpolCoefficients::bino(4, 0), 1u);
    for (int q = 0; q < 3; ++q) {
        Src::InterpolCoefficients k{Src::eQuality(q)};
        EXPECT_NEAR(k.evaluate(0.0), 1.0, 1e-6);
        for (int x = 1; x <= int(k.getPoints() / 2); ++x) {
            // Zeros at whole distances and one at the centre mean that an output falling exactly
            // on an input sample takes that sample alone.
            EXPECT_NEAR(k.evaluate(x), 0.0, 2e-5) << "quality " << q << " at " << x;
            // Continuous across row boundaries.
            EXPECT_NEAR(k.evaluate(x - 1e-6), k.evaluate(x + 1e-6), 1e-4);
        }
        // The shift of variable reproduces the row: |x| = 0.25 + 0.5 h at h = 1.
        float sum = 0;
        // At h = 1 the powers of h are all one, so the shifted polynomial is simply the sum of its
        // coefficients, here the kernel at 0.25 + 0.5 = 0.75.
        for (int p = 0; p <= k.getDegree(); ++p)
            sum += k.getPolyCoefficient(0, unsigned(p), 0.25f, 0.5f);
        EXPECT_NEAR(sum, k.evaluate(0.75), 1e-5);
    }
}

TEST(SampleRateConverter, CarriesSourcePositionsScaledByTheRatio)
{
    Src src;
    src.init(44100, 88200, 1, Src::eQualityHigh);
    AudioBlock ib, ob;
    ib.allocateBuffers(1, 64);
    std::fill(ib.getChannel(0), ib.getChannel(0) + 64, 0.0f);
    ob.allocateBuffers(1, src.getOutputFramesFor(64));
    auto* im = ib.createSourceTargetMap();
    im->factor = 1.0;
    im->entries[0.0] = 1000.0;
    im->entries[32.0] = 5000.0;
    auto* om = ob.createSourceTargetMap();
    src.convert(ib, ob);
    // Positions double; the value factor is the ratio as well.
    EXPECT_EQ(om->entries.at(64.0), 10000.0);
    // The mapped positions do not include the converter's delay: 0 stays at 0, and 32 becomes 64,
    // not (32 + 8) * 2 = 80.
    EXPECT_EQ(om->entries.at(0.0), 2000.0);
    EXPECT_EQ(om->factor, 2.0);
}

}  // namespace SampleRateConverter_test
