// Kernels with a path chosen by the processor's instruction sets give the
// same bits on it as on the baseline x86-64 path: the input noise reduction,
// rendered twice (held to the baseline, then free) from the golden take with
// loud bursts, silence and learning, at several settings and rates.
#include "dsp/GoldenTake.h"
#include "dsp/ModulationRig.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/NoiseReduction_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace QZ::DSP;
using namespace korvane_test;

constexpr int kPeriod = 128;

// Holds the kernels to the baseline path while it lives.
class BaselineOnly {
public:
    BaselineOnly() { CpuFeatures::holdToBaseline(true); }
    ~BaselineOnly() { CpuFeatures::holdToBaseline(false); }
    BaselineOnly(const BaselineOnly&) = delete;
    BaselineOnly& operator=(const BaselineOnly&) = delete;
};

struct tReductionCase {
    float rate;
    float threshold, release, hiss;
    bool learn; // learning starts a tenth of the way in
};

constexpr tReductionCase kCases[] = {
    {44100.0f, 0.5f, 0.5f, 0.0f, false}, {44100.0f, 0.8f, 0.1f, 1.0f, false}, {96000.0f, 0.2f, 1.0f, 0.5f, true},
    {48000.0f, 0.0f, 0.0f, 0.0f, true},  {22050.0f, 1.0f, 0.9f, 0.3f, false},
};

// The take, a burst far above full scale (and a NaN), then silence long
// enough for the gate to close; the right channel quieter and later.
void pathInput(float rate, std::vector<float>& left, std::vector<float>& right)
{
    left = goldenTake(rate);
    GoldenLcg burst(11);
    for (int i = 0; i < static_cast<int>(rate / 20); ++i)
        left.push_back(static_cast<float>(40.0 * burst.uniform()));
    left.push_back(std::numeric_limits<float>::quiet_NaN());
    left.resize(left.size() + static_cast<size_t>(rate / 2), 0.0f);
    right.assign(left.size(), 0.0f);
    for (size_t i = 29; i < left.size(); ++i)
        right[i] = 0.6f * left[i - 29];
}

std::vector<float> renderReduction(const tReductionCase& c)
{
    startDSPOnce();
    const AudioThreadMode mode;
    NoiseReduction nr;
    nr.init();
    nr.m_fSampleRate = c.rate;
    nr.m_iControlPeriod = kPeriod;
    nr.updateRateDependantValues();
    nr.setParamThreshold(c.threshold);
    nr.setParamRelease(c.release);
    nr.setParamHissFilter(c.hiss);
    nr.resume();
    std::vector<float> left, right;
    pathInput(c.rate, left, right);
    std::vector<float> out;
    std::vector<float> outL(kPeriod), outR(kPeriod);
    const size_t learnAt = left.size() / 10;
    for (size_t done = 0; done < left.size(); done += kPeriod) {
        const int n = static_cast<int>(std::min<size_t>(kPeriod, left.size() - done));
        if (c.learn && done <= learnAt && learnAt < done + kPeriod)
            nr.setParamLearn();
        nr.onControlRate();
        const float* in[2] = {left.data() + done, right.data() + done};
        float* o[2] = {outL.data(), outR.data()};
        nr.processBuffer(in, o, n);
        out.insert(out.end(), outL.begin(), outL.begin() + n);
        out.insert(out.end(), outR.begin(), outR.begin() + n);
        out.push_back(nr.getGain());
    }
    out.push_back(nr.getParamThreshold());
    return out;
}

class NoiseReductionPaths : public ::testing::TestWithParam<int> {};

TEST_P(NoiseReductionPaths, processor_path_gives_the_baseline_bits)
{
    std::vector<float> baseline;
    {
        const BaselineOnly hold;
        EXPECT_FALSE(CpuFeatures::hasSse41());
        baseline = renderReduction(kCases[GetParam()]);
    }
    const std::vector<float> free = renderReduction(kCases[GetParam()]);
    ASSERT_EQ(free.size(), baseline.size());
    size_t firstDifference = free.size();
    for (size_t i = 0; i < free.size() && firstDifference == free.size(); ++i)
        if (std::memcmp(&free[i], &baseline[i], sizeof(float)) != 0)
            firstDifference = i;
    EXPECT_EQ(firstDifference, free.size()) << "first differing value at " << firstDifference;
    // The render opened the gate: the comparison covered real work.
    EXPECT_GT(*std::max_element(free.begin(), free.end()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoiseReductionPaths, ::testing::Range(0, static_cast<int>(std::size(kCases))));

} // namespace
