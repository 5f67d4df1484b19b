// FrameQuad: the helpers of loops that take four frames per vector and must
// give the bits of a loop over single frames.
#include "dsp/src/FrameQuad_DSP.h"
#include "tests/dsp/ModulationRig.h" // AudioThreadMode

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace FrameQuad_test {

using QZ::DSP::FrameQuad;
using QZ::DSP::Vec4;

TEST(FrameQuad, IndicesAreTheFrameNumbersAsSingleFramesConvertThem)
{
    korvane_test::AudioThreadMode mode; // rounding toward minus infinity
    for (int n : {0, 4, 124, 4092, (1 << 24) - 4}) {
        const Vec4 k = FrameQuad::indices(n);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(k.lane(l), static_cast<float>(n + l)) << n << " lane " << l;
    }
}

TEST(FrameQuad, MaximumIsThePeakOfTheLanes)
{
    struct Case {
        Vec4 lanes;
        float peak;
    };
    for (const Case& c : {Case{Vec4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f}, Case{Vec4(0.5f, 3.0f, 1.0f, 2.0f), 3.0f},
                          Case{Vec4(7.0f, 3.0f, 1.0f, 2.0f), 7.0f}, Case{Vec4(1e-40f, 0.0f, 0.0f, 0.0f), 1e-40f},
                          Case{Vec4(0.25f, 0.5f, 1000.0f, 2.0f), 1000.0f}})
        EXPECT_EQ(FrameQuad::maximum(c.lanes), c.peak);
}

}  // namespace FrameQuad_test
