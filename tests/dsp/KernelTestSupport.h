// Test support for stereo kernels: signals, and a runner that feeds a kernel
// the way the audio rack does (a control tick at every period boundary, the
// samples in between in blocks of a chosen size).
#pragma once

#include "tests/dsp/KernelStart.h"
#include "tests/dsp/SignalMeasures.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace korvane_test {

struct Stereo {
    explicit Stereo(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t size() const { return left.size(); }
    std::vector<float> left;
    std::vector<float> right;
};

// The same signal on both channels.
inline Stereo both(std::vector<float> samples)
{
    Stereo s;
    s.left = samples;
    s.right = std::move(samples);
    return s;
}

inline std::vector<float> sine(size_t frames, double hz, double amplitude, double fs = 44100.0)
{
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(6.283185307179586 * hz * static_cast<double>(i) / fs));
    return s;
}

inline std::vector<float> constant(size_t frames, float value) { return std::vector<float>(frames, value); }

// Deterministic noise in -amplitude..amplitude.
inline std::vector<float> noise(size_t frames, float amplitude, unsigned seed = 1)
{
    std::vector<float> s(frames);
    unsigned state = seed;
    for (float& v : s) {
        state = state * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return s;
}

inline Stereo concat(const Stereo& a, const Stereo& b)
{
    Stereo s = a;
    s.left.insert(s.left.end(), b.left.begin(), b.left.end());
    s.right.insert(s.right.end(), b.right.begin(), b.right.end());
    return s;
}

// Feeds a kernel with process(in, out, frames) and tick(): a tick at every
// multiple of the control period (counted from the runner's start), the
// samples between ticks in blocks of at most `block` frames.
class KernelRunner {
public:
    using Process = std::function<void(const float* const* in, float** out, int frames)>;
    using Tick = std::function<void()>;

    KernelRunner(Process process, Tick tick, int period = 128) : m_process(std::move(process)), m_tick(std::move(tick)), m_iPeriod(period) {}

    Stereo run(const Stereo& in, int block = 128)
    {
        Stereo out(in.size());
        size_t done = 0;
        while (done < in.size()) {
            if (m_lPosition % m_iPeriod == 0)
                m_tick();
            const long toTick = m_iPeriod - static_cast<long>(m_lPosition % m_iPeriod);
            const size_t n = std::min<size_t>({static_cast<size_t>(block), static_cast<size_t>(toTick), in.size() - done});
            const float* inputs[2] = {in.left.data() + done, in.right.data() + done};
            float* outputs[2] = {out.left.data() + done, out.right.data() + done};
            m_process(inputs, outputs, static_cast<int>(n));
            done += n;
            m_lPosition += static_cast<long>(n);
        }
        return out;
    }

private:
    Process m_process;
    Tick m_tick;
    int m_iPeriod;
    long m_lPosition = 0;
};

template <class K>
KernelRunner runnerFor(K& kernel, int period = 128)
{
    return KernelRunner([&kernel](const float* const* in, float** out, int n) { kernel.processBuffer(in, out, n); },
                        [&kernel] { kernel.onControlRate(); }, period);
}

// The same, one frame at a time through processSample.
template <class K>
KernelRunner sampleRunnerFor(K& kernel, int period = 128)
{
    return KernelRunner(
        [&kernel](const float* const* in, float** out, int n) {
            for (int f = 0; f < n; ++f)
                kernel.processSample(in[0][f], in[1][f], out[0][f], out[1][f]);
        },
        [&kernel] { kernel.onControlRate(); }, period);
}

// A kernel copied byte for byte, as the rack copies audio data.
template <class K>
void byteCopy(const K& from, K& to)
{
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(K));
}

inline bool allFinite(const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
            return false;
    }
    return true;
}

} // namespace korvane_test
