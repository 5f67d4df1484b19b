// The input noise reduction's test take and settings, shared by its golden
// test and its sound rules: the golden take, then a quarter of a second of
// faint noise (the gate closes), in stereo, run through the kernel with a
// control tick before each period as the rack runs it.
#pragma once

#include "dsp/GoldenTake.h"
#include "dsp/KernelStart.h"
#include "dsp/ModulationRig.h" // AudioThreadMode
#include "dsp/SignalMeasures.h" // tStereo
#include "dsp/src/NoiseReduction_DSP.h"

#include <algorithm>
#include <vector>

namespace korvane_test::reduction_take {

constexpr int kReductionPeriod = 128;

// The take, then a quarter of a second of faint noise; the right channel
// quieter and a little later.
inline void reductionInput(float rate, std::vector<float>& left, std::vector<float>& right)
{
    left = goldenTake(rate);
    GoldenLcg faint(7);
    for (int i = 0; i < static_cast<int>(rate / 4); ++i)
        left.push_back(static_cast<float>(3e-4 * faint.uniform()));
    right.assign(left.size(), 0.0f);
    for (size_t i = 17; i < left.size(); ++i)
        right[i] = 0.7f * left[i - 17];
}

// Resumes the kernel and runs the stereo input through it.
template <class Kernel>
tStereo runReductionTake(Kernel& kernel, float rate)
{
    kernel.resume();
    std::vector<float> left, right;
    reductionInput(rate, left, right);
    tStereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
    for (size_t done = 0; done < left.size(); done += kReductionPeriod) {
        const int n = static_cast<int>(std::min<size_t>(kReductionPeriod, left.size() - done));
        kernel.onControlRate();
        const float* in[2] = {left.data() + done, right.data() + done};
        float* o[2] = {out.left.data() + done, out.right.data() + done};
        kernel.processBuffer(in, o, n);
    }
    return out;
}

struct tReductionCase {
    float rate;
    float threshold, release, hiss;
};

// The golden cases: a moderate setting without the hiss filter, and the
// extreme one (high threshold, shortest release, full hiss filter).
constexpr tReductionCase kReductionCases[] = {
    {44100.0f, 0.5f, 0.5f, 0.0f},
    {44100.0f, 0.8f, 0.1f, 1.0f},
    {96000.0f, 0.5f, 0.5f, 0.0f},
    {96000.0f, 0.8f, 0.1f, 1.0f},
};

inline tStereo renderReductionTake(const tReductionCase& c)
{
    startDSPOnce();
    const AudioThreadMode mode;
    QZ::DSP::NoiseReduction nr;
    startKernel(nr, c.rate);
    nr.setParamThreshold(c.threshold);
    nr.setParamRelease(c.release);
    nr.setParamHissFilter(c.hiss);
    return runReductionTake(nr, c.rate);
}

} // namespace korvane_test::reduction_take
