// Driving a drive pedal kernel in tests the way its audio unit and the rack
// do: init, the rates, resume, the knob values, then one control tick before
// each slice of at most one control period, under the audio thread's
// floating-point mode.
#pragma once

#include "TubeKernelTestSupport.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace korvane_test {

// The audio thread's floating-point mode for the scope: flush to zero,
// denormals are zero, rounding toward minus infinity.
class AudioThreadMode {
public:
    AudioThreadMode() : m_uSaved(_mm_getcsr()) { _mm_setcsr((m_uSaved & ~0x6000u) | 0x8000u | 0x0040u | 0x2000u); }
    ~AudioThreadMode() { _mm_setcsr(m_uSaved); }
    AudioThreadMode(const AudioThreadMode&) = delete;
    AudioThreadMode& operator=(const AudioThreadMode&) = delete;

private:
    unsigned m_uSaved;
};

// init, the rates and resume, as a newly inserted pedal gets them.
template <class Kernel>
void prepareDrive(Kernel& kernel, float sampleRate, int period = kControlPeriod)
{
    startDSPOnce();
    kernel.init();
    kernel.m_fSampleRate = sampleRate;
    kernel.m_iControlPeriod = period;
    kernel.updateRateDependantValues();
    kernel.resume();
}

template <class Kernel>
std::unique_ptr<Kernel> newDrive(float sampleRate = 44100.0f, int period = kControlPeriod)
{
    auto kernel = std::make_unique<Kernel>();
    prepareDrive(*kernel, sampleRate, period);
    return kernel;
}

struct tStereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Runs the inputs through the kernel in control periods (a tick before each);
// a block size below the period cuts each period into smaller buffers.
template <class Kernel>
tStereo runDrive(Kernel& kernel, const std::vector<float>& inL, const std::vector<float>& inR,
                 int period = kControlPeriod, int block = 0)
{
    AudioThreadMode mode;
    tStereo out{std::vector<float>(inL.size()), std::vector<float>(inL.size())};
    if (block <= 0)
        block = period;
    for (size_t done = 0; done < inL.size(); done += period) {
        kernel.onControlRate();
        const size_t end = std::min(inL.size(), done + static_cast<size_t>(period));
        for (size_t at = done; at < end; at += block) {
            const int n = static_cast<int>(std::min(end - at, static_cast<size_t>(block)));
            const float* in[2] = {inL.data() + at, inR.data() + at};
            float* o[2] = {out.left.data() + at, out.right.data() + at};
            kernel.processBuffer(in, o, n);
        }
    }
    return out;
}

// The same mono signal on both inputs; returns the left output.
template <class Kernel>
std::vector<float> runMono(Kernel& kernel, const std::vector<float>& input, int period = kControlPeriod)
{
    return runDrive(kernel, input, input, period).left;
}

// The corner a one-pole coefficient stands for, with W = 6.283 / rate.
inline double cornerOf(float coefficient, double rate)
{
    return coefficient * rate / 6.283;
}

// A deterministic full-scale noise in -1 .. 1.
inline std::vector<float> noise(size_t frames, uint32_t seed = 12345)
{
    std::vector<float> x(frames);
    uint32_t state = seed;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
    }
    return x;
}

inline bool allFinite(const std::vector<float>& x)
{
    for (float v : x) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace korvane_test
