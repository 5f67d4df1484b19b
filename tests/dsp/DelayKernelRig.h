// Test support for the delay and reverb kernels: a kernel with the owner's
// memory, driven as the rack drives it (a control tick, then the frames of
// that control period), and signal helpers.
#pragma once

#include "dsp/src/DelayMemory_DSP.h"
#include "tests/dsp/ModulationRig.h" // sine, AudioThreadMode

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvane_test {

template <class Kernel>
class DelayRig {
public:
    explicit DelayRig(float sampleRate = 44100.0f, int controlPeriod = 128) : m_pKernel(std::make_unique<Kernel>())
    {
        m_pKernel->init();
        setRate(sampleRate, controlPeriod);
        m_pKernel->resume();
    }

    Kernel& operator*() { return *m_pKernel; }
    Kernel* operator->() { return m_pKernel.get(); }
    QZ::DSP::DelayMemory& memory() { return m_aMemory; }
    int controlPeriod() const { return m_iControlPeriod; }

    // What an owner does: memory for the new rate first, then the rate.
    void setRate(float sampleRate, int controlPeriod)
    {
        const std::size_t floats = Kernel::storageFloatsFor(sampleRate);
        if (m_aMemory.size() != floats)
            m_aMemory.reserve(floats);
        m_pKernel->setStorage(m_aMemory.data(), m_aMemory.size());
        m_pKernel->m_fSampleRate = sampleRate;
        m_pKernel->m_iControlPeriod = controlPeriod;
        m_pKernel->updateRateDependantValues();
        m_iControlPeriod = controlPeriod;
        m_iPhase = 0;
    }

    // Frames through the kernel: a tick at each control-period boundary, and
    // blocks that never cross one (at most `block` frames each).
    tStereo run(const std::vector<float>& left, const std::vector<float>& right, int block = 1 << 30)
    {
        tStereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
        int done = 0;
        const int frames = static_cast<int>(left.size());
        while (done < frames) {
            if (m_iPhase == 0)
                m_pKernel->onControlRate();
            const int n = std::min({block, m_iControlPeriod - m_iPhase, frames - done});
            const float* in[2] = {left.data() + done, right.data() + done};
            float* o[2] = {out.left.data() + done, out.right.data() + done};
            m_pKernel->processBuffer(in, o, n);
            done += n;
            m_iPhase = (m_iPhase + n) % m_iControlPeriod;
        }
        return out;
    }
    tStereo run(const std::vector<float>& both) { return run(both, both); }
    tStereo silence(int frames) { return run(std::vector<float>(frames, 0.0f)); }
    // Whole control periods without input: settings and ramps advance.
    void ticks(int count) { silence(count * m_iControlPeriod); }

private:
    std::unique_ptr<Kernel> m_pKernel;
    QZ::DSP::DelayMemory m_aMemory;
    int m_iControlPeriod = 128;
    int m_iPhase = 0; // frames into the current control period
};

inline std::vector<float> impulse(int frames, int at = 0, float height = 1.0f)
{
    std::vector<float> x(frames, 0.0f);
    x[at] = height;
    return x;
}

// Fixed-seed white noise in [-a, a].
inline std::vector<float> noise(int frames, float amplitude = 0.5f, uint32_t seed = 12345)
{
    std::vector<float> x(frames);
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

inline double energy(const std::vector<float>& x, int from = 0, int to = -1)
{
    if (to < 0)
        to = static_cast<int>(x.size());
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

// Index of the largest magnitude in [from, to).
inline int peakAt(const std::vector<float>& x, int from = 0, int to = -1)
{
    if (to < 0)
        to = static_cast<int>(x.size());
    int best = from;
    for (int i = from; i < to; ++i) {
        if (std::fabs(x[i]) > std::fabs(x[best]))
            best = i;
    }
    return best;
}

inline bool anySubnormal(const std::vector<float>& x)
{
    return std::any_of(x.begin(), x.end(), [](float v) { return std::fpclassify(v) == FP_SUBNORMAL; });
}

} // namespace korvane_test
