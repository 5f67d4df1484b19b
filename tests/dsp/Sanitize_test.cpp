#include "dsp/src/SanitizedStereo_DSP.h"
#include "tests/dsp/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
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
