// Driving a tube amplifier kernel in tests the way the rack does: one
// control tick before each slice of at most one control period; and the
// signal measurements the kernel tests share.
#pragma once

#include "support/DSPStart.h"
#include "tests/dsp/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cmath>
#include <vector>

namespace korvane_test {

constexpr int kControlPeriod = 128;

// init, the rates, the flat speaker load of a recompile, resume.
template <class Kernel>
void prepareKernel(Kernel& kernel, float sampleRate)
{
    startDSPOnce();
    kernel.init();
    kernel.m_fSampleRate = sampleRate;
    kernel.m_iControlPeriod = kControlPeriod;
    kernel.updateRateDependantValues();
    kernel.setCabinetImpedance(0, nullptr);
    kernel.resume();
}

// Mono input to both channels; returns the left output.
template <class Kernel>
std::vector<float> runKernel(Kernel& kernel, const std::vector<float>& input)
{
    std::vector<float> output(input.size());
    std::vector<float> right(input.size());
    for (size_t done = 0; done < input.size(); done += kControlPeriod) {
        const int n = static_cast<int>(std::min<size_t>(kControlPeriod, input.size() - done));
        kernel.onControlRate();
        const float* in[2] = {input.data() + done, input.data() + done};
        float* out[2] = {output.data() + done, right.data() + done};
        kernel.processBuffer(in, out, n);
    }
    return output;
}

inline std::vector<float> silence(size_t frames)
{
    return std::vector<float>(frames, 0.0f);
}

inline std::vector<float> sine(float frequency, float amplitude, float sampleRate, size_t frames)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate));
    return s;
}

// Amplitude of the component at `frequency` over the last `frames` samples
// (a whole number of periods keeps the estimate clean).
inline double toneAmplitude(const std::vector<float>& x, double frequency, double sampleRate, size_t frames)
{
    double re = 0.0;
    double im = 0.0;
    const size_t start = x.size() - frames;
    for (size_t i = start; i < x.size(); ++i) {
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(frames);
}

// Energy of harmonics 2..8 relative to the fundamental.
inline double harmonicRatio(const std::vector<float>& x, double frequency, double sampleRate, size_t frames)
{
    const double fundamental = toneAmplitude(x, frequency, sampleRate, frames);
    double harmonics = 0.0;
    for (int h = 2; h <= 8; ++h) {
        const double a = toneAmplitude(x, h * frequency, sampleRate, frames);
        harmonics += a * a;
    }
    return std::sqrt(harmonics) / fundamental;
}

} // namespace korvane_test

namespace korvane_test {

// The frequency in hertz of a one-pole coefficient of the kernel.
template <class Kernel>
double cornerHz(const Kernel& kernel, float coefficient)
{
    return coefficient / kernel.rates().fCornerFactor;
}

// A prepared kernel (44.1 kHz unless given) with a setting applied and taken
// up by one control tick.
template <class Kernel, class Setting>
std::unique_ptr<Kernel> kernelWith(Setting setting, float sampleRate = 44100.0f)
{
    auto kernel = std::make_unique<Kernel>();
    prepareKernel(*kernel, sampleRate);
    setting(*kernel);
    kernel->onControlRate();
    return kernel;
}

inline double dBToGain(double dB)
{
    return std::pow(10.0, dB / 20.0);
}

} // namespace korvane_test

namespace korvane_test {

// A setter's worked value: after the setting and one tick, ramp lane `lane`
// targets `expected`.
template <class Kernel>
struct TargetCase {
    const char* what;
    std::function<void(Kernel&)> set;
    int lane;
    double expected;
    double tolerance;
};

template <class Kernel>
void expectTargets(const std::vector<TargetCase<Kernel>>& cases)
{
    for (const TargetCase<Kernel>& c : cases) {
        auto kernel = kernelWith<Kernel>(c.set);
        EXPECT_NEAR(kernel->ramp().target(c.lane), c.expected, c.tolerance) << c.what;
    }
}

} // namespace korvane_test
