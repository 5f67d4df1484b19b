#include "dsp/src/SanitizedStereo_DSP.h"
#include "tests/dsp/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Sanitize_test {

using namespace QZ::DSP;

namespace {
const float c_inf = std::numeric_limits<float>::infinity();
const float c_nan = std::numeric_limits<float>::quiet_NaN();
const float c_denormal = std::numeric_limits<float>::denorm_min();
const float c_max = std::numeric_limits<float>::max();

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(Sanitize, NonFiniteSamplesReadAsZeroOthersPassUnchangedWithinTheBound)
{
    for (float bad : {c_nan, -c_nan, c_inf, -c_inf, std::numeric_limits<float>::signaling_NaN()}) {
        EXPECT_TRUE(sameBits(Sanitize::sample(bad), 0.0f)) << bad;
        for (int l = 0; l < 4; ++l)
            EXPECT_TRUE(sameBits(Sanitize::lanes(Vec4(bad)).lane(l), 0.0f)) << bad;
    }
    for (float good : {0.0f, -0.0f, 1.0f, -0.5f, c_denormal, 999.5f, -Sanitize::kLargest}) {
        EXPECT_TRUE(sameBits(Sanitize::sample(good), good)) << good;
        EXPECT_TRUE(sameBits(Sanitize::lanes(Vec4(good)).lane(3), good)) << good;
    }
    // Absurd magnitudes are held at the bound with their sign.
    for (float absurd : {1.0e12f, 1.0e30f, c_max, 1000.001f}) {
        EXPECT_EQ(Sanitize::sample(absurd), Sanitize::kLargest) << absurd;
        EXPECT_EQ(Sanitize::sample(-absurd), -Sanitize::kLargest) << absurd;
        EXPECT_EQ(Sanitize::lanes(Vec4(absurd)).lane(0), Sanitize::kLargest) << absurd;
        EXPECT_EQ(Sanitize::lanes(Vec4(-absurd)).lane(2), -Sanitize::kLargest) << absurd;
    }
    const Vec4 mixed = Sanitize::lanes(Vec4(1.5f, c_nan, -c_inf, -2.0f));
    EXPECT_EQ(mixed.lane(0), 1.5f);
    EXPECT_EQ(mixed.lane(1), 0.0f);
    EXPECT_EQ(mixed.lane(2), 0.0f);
    EXPECT_EQ(mixed.lane(3), -2.0f);
}

TEST(Sanitize, BlockInPlace)
{
    float buf[6] = {0.5f, c_nan, c_inf, -1.0f, -c_inf, c_max};
    Sanitize::block(buf, buf, 6);
    const float expected[6] = {0.5f, 0.0f, 0.0f, -1.0f, 0.0f, Sanitize::kLargest};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buf[i], expected[i]) << i;
}

// The vector block must give sample()'s bits for every input, also where the
// processor reads denormals as zero (the audio thread's mode): a denormal
// within the bound keeps its bits, as sample() keeps them.
TEST(Sanitize, BlockGivesTheBitsOfSampleInEveryMode)
{
    const float denormal = std::numeric_limits<float>::min() / 8.0f;
    const float pastBound = std::nextafter(Sanitize::kLargest, c_inf);
    std::vector<float> values = {c_nan,  -c_nan,   c_inf,     -c_inf,     0.0f,       -0.0f,  c_denormal, -c_denormal,
                                 denormal, -denormal, Sanitize::kLargest, -Sanitize::kLargest, pastBound, -pastBound,
                                 c_max,  -c_max,   1e-30f,    -0.25f,     999.999f,   3.5f,   -1e20f};
    for (bool audioMode : {false, true}) {
        std::optional<korvane_test::AudioThreadMode> mode;
        if (audioMode)
            mode.emplace();
        // Every length up to a few vectors and every start within a vector,
        // so that each value passes through the vector part and the tail.
        for (int start = 0; start < 4; ++start) {
            for (int n = 0; start + n <= static_cast<int>(values.size()); ++n) {
                std::vector<float> out(n + 1, 7.0f);
                Sanitize::block(values.data() + start, out.data(), n);
                for (int i = 0; i < n; ++i)
                    EXPECT_TRUE(sameBits(out[i], Sanitize::sample(values[start + i])))
                        << "mode " << audioMode << " start " << start << " n " << n << " at " << i;
                EXPECT_EQ(out[n], 7.0f) << "written past the block";
            }
        }
    }
}

namespace {
// The first index of out[0, n) whose bits differ from sample() of in, or -1.
int firstDifferenceFromSample(const float* in, const float* out, int n)
{
    for (int i = 0; i < n; ++i)
        if (!sameBits(out[i], Sanitize::sample(in[i])))
            return i;
    return -1;
}

// check(run) on each path (the processor's and the baseline) in each
// denormal mode, run naming them.
template <class Check>
void onEachPathAndMode(Check&& check)
{
    struct HoldToBaseline {
        explicit HoldToBaseline(bool hold) { CpuFeatures::holdToBaseline(hold); }
        ~HoldToBaseline() { CpuFeatures::holdToBaseline(false); }
    };
    for (int run = 0; run < 4; ++run) {
        const bool baseline = (run & 1) != 0;
        const bool audioMode = (run & 2) != 0;
        const HoldToBaseline path(baseline);
        std::optional<korvane_test::AudioThreadMode> mode;
        if (audioMode)
            mode.emplace();
        check("baseline " + std::to_string(baseline) + " mode " + std::to_string(audioMode));
    }
}
} // namespace

// A stretch within the bounds is copied as it is, any other is sanitized:
// one bad sample anywhere (the first, a middle one, the last; in the vectors
// or the tail) must send its stretch down the sanitizing path, and a clean
// stretch must keep every bit, -0, denormals and the bounds themselves.
TEST(Sanitize, StretchesGiveTheBitsOfSampleWhereverTheirOddSampleLies)
{
    const float denormal = std::numeric_limits<float>::min() / 8.0f;
    const float pastBound = std::nextafter(Sanitize::kLargest, c_inf);
    const float clean[] = {0.25f, -0.0f, -0.75f, c_denormal, 1e-30f, -Sanitize::kLargest, 3.0f, Sanitize::kLargest, -denormal};
    const float odd[] = {c_nan, -c_nan,  c_inf,      -c_inf,    pastBound, -pastBound,
                         c_max, -1e20f, c_denormal, -denormal, -0.0f,     Sanitize::kLargest};
    constexpr int c_guard = 3;
    onEachPathAndMode([&](const std::string& run) {
        for (int n : {1, 2, 3, 4, 5, 6, 7, 9, 12, 13, 31, 33, 37, 63, 64}) {
            for (float value : odd) {
                for (int at : {0, n / 2, n - 1}) {
                    // The stretch sits inside a buffer whose neighbours are
                    // NaN: a pass reading outside it would sanitize or copy them.
                    std::vector<float> buffer(n + 2 * c_guard, c_nan);
                    float* stretch = buffer.data() + c_guard;
                    for (int i = 0; i < n; ++i)
                        stretch[i] = clean[(i * 5 + n) % std::size(clean)];
                    stretch[at] = value;
                    const std::string where = run + " n " + std::to_string(n) + " value " + std::to_string(value) +
                                              " at " + std::to_string(at);

                    std::vector<float> out(n + 1, 7.0f);
                    Sanitize::block(stretch, out.data(), n);
                    EXPECT_EQ(firstDifferenceFromSample(stretch, out.data(), n), -1) << where;
                    EXPECT_EQ(out[n], 7.0f) << where << ": written past the stretch";

                    SanitizedStereo input;
                    const float* leftOnly[2] = {buffer.data(), nullptr};
                    input.load(leftOnly, c_guard, n);
                    EXPECT_EQ(firstDifferenceFromSample(stretch, input.left(), n), -1) << where << " stereo left";
                    const float* rightOnly[2] = {nullptr, buffer.data()};
                    input.load(rightOnly, c_guard, n);
                    EXPECT_EQ(firstDifferenceFromSample(stretch, input.right(), n), -1) << where << " stereo right";
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE(sameBits(input.left()[i], 0.0f)) << where << ": a null channel is silence";

                    std::vector<float> inPlace(stretch, stretch + n);
                    Sanitize::block(inPlace.data(), inPlace.data(), n);
                    EXPECT_EQ(firstDifferenceFromSample(stretch, inPlace.data(), n), -1) << where << " in place";
                }
            }
        }
    });
}

// The sum and the pairs of two sanitized channels in one pass: an odd sample
// in either input (or two absurd ones at one frame whose raw sum is sane, or
// whose raw sum is a NaN) must send the stretch down the sanitizing pass; a
// clean one keeps the raw samples' bits; a missing input reads as silence
// (+0).
TEST(Sanitize, SumsAndPairsGiveTheBitsOfTheSanitizedSamplesWhereverTheOddSampleLies)
{
    const float pastBound = std::nextafter(Sanitize::kLargest, c_inf);
    const float clean[] = {0.25f, -0.0f, -0.75f, c_denormal, 1e-30f, -Sanitize::kLargest, 3.0f, Sanitize::kLargest, -0.0f};
    // Pairs (left, right) at one frame.
    const float odd[][2] = {{c_nan, 0.5f},         {0.5f, -c_nan},     {c_inf, 1.0f},      {-1.0f, -c_inf},
                            {c_inf, -c_inf},       {pastBound, -2.0f}, {3.0f, -pastBound}, {2000.0f, -1500.0f},
                            {1e30f, -1e30f},       {c_max, c_max},     {-0.0f, -0.0f},     {c_denormal, -c_denormal}};
    constexpr int c_guard = 3;
    const auto sampleOf = [](const float* in, int i) { return in != nullptr ? Sanitize::sample(in[i]) : 0.0f; };
    onEachPathAndMode([&](const std::string& run) {
        for (int n : {1, 3, 4, 5, 7, 8, 9, 13, 16, 31, 33, 63, 64}) {
            for (const auto& pair : odd) {
                for (int at : {0, n / 2, n - 1}) {
                    // Each stretch inside a buffer whose neighbours are NaN.
                    std::vector<float> left(n + 2 * c_guard, c_nan), right(n + 2 * c_guard, c_nan);
                    float* a = left.data() + c_guard;
                    float* b = right.data() + c_guard;
                    for (int i = 0; i < n; ++i) {
                        a[i] = clean[(i * 5 + n) % std::size(clean)];
                        b[i] = clean[(i * 7 + 2) % std::size(clean)];
                    }
                    a[at] = pair[0];
                    b[at] = pair[1];
                    const std::string where = run + " n " + std::to_string(n) + " pair " + std::to_string(pair[0]) +
                                              ", " + std::to_string(pair[1]) + " at " + std::to_string(at);
                    for (int missing = 0; missing < 3; ++missing) {
                        const float* x = missing == 1 ? nullptr : a;
                        const float* y = missing == 2 ? nullptr : b;
                        std::vector<float> sum(n + 1, 7.0f);
                        Sanitize::sum(x, y, sum.data(), n);
                        std::vector<float> pairs(2 * n + 1, 7.0f);
                        Sanitize::interleave(x, y, pairs.data(), n);
                        for (int i = 0; i < n; ++i) {
                            ASSERT_TRUE(sameBits(sum[i], sampleOf(x, i) + sampleOf(y, i)))
                                << where << " missing " << missing << " sum " << i;
                            ASSERT_TRUE(sameBits(pairs[2 * i], sampleOf(x, i)))
                                << where << " missing " << missing << " left " << i;
                            ASSERT_TRUE(sameBits(pairs[2 * i + 1], sampleOf(y, i)))
                                << where << " missing " << missing << " right " << i;
                        }
                        EXPECT_EQ(sum[n], 7.0f) << where << ": sum written past the stretch";
                        EXPECT_EQ(pairs[2 * n], 7.0f) << where << ": pairs written past the stretch";
                    }
                }
            }
        }
    });
}

TEST(Sanitize, StereoStretchesCoverTheBufferAndReadAMissingChannelAsSilence)
{
    std::vector<float> left(150);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = i == 70 ? c_nan : static_cast<float>(i);
    const float* in[2] = {left.data(), nullptr};
    SanitizedStereo input;
    std::vector<int> seen;
    input.forStretches(in, 5, static_cast<int>(left.size()), [&](int start, int n) {
        EXPECT_LE(n, SanitizedStereo::c_iFrames);
        for (int i = 0; i < n; ++i) {
            seen.push_back(start + i);
            EXPECT_TRUE(sameBits(input.left()[i], Sanitize::sample(left[start + i]))) << start + i;
            EXPECT_TRUE(sameBits(input.right()[i], 0.0f)) << start + i;
        }
    });
    ASSERT_EQ(seen.size(), left.size() - 5);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], static_cast<int>(i) + 5);
}

}  // namespace Sanitize_test
