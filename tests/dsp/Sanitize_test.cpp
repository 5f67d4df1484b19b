#include "dsp/src/Sanitize_DSP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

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

}  // namespace Sanitize_test
