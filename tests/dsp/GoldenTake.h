// The fixed take the golden tests of the kernels render: 0.5 s of a plucked
// string (a seeded noise burst in an averaging delay loop at 110 Hz), then
// 0.5 s of a logarithmic sine sweep from 40 Hz to 8 kHz at 0.5. Made here
// from a fixed-seed generator, so it never depends on the library.
#pragma once

#include "dsp/src/WaveshapingTables_DSP.h"
#include "support/DSPStart.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <xmmintrin.h>

namespace korvane_test {

// The library started, and the shared waveshaping tables rebuilt as the
// plug-in builds them at start-up (rounding to nearest): a test that built
// them under the audio thread's rounding would leave them a unit in the last
// place off and make the outputs depend on the order the tests run in.
inline void startCurvesAsAtStartUp()
{
    startDSPOnce();
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved & ~0x6000u);
    QZ::DSP::WaveshapingTables::init();
    _mm_setcsr(saved);
}

constexpr int kGoldenTakeMilliseconds = 500; // each of the pluck and the sweep

class GoldenLcg {
public:
    explicit GoldenLcg(uint32_t seed) : m_uState(seed) {}
    uint32_t next()
    {
        m_uState = m_uState * 1664525u + 1013904223u;
        return m_uState;
    }
    double uniform() { return (next() >> 8) * (2.0 / 16777216.0) - 1.0; } // -1 .. 1

private:
    uint32_t m_uState;
};

inline std::vector<float> goldenTake(float rate)
{
    const size_t half = static_cast<size_t>(rate * kGoldenTakeMilliseconds / 1000);
    std::vector<float> x;
    x.reserve(2 * half);
    GoldenLcg noise(0x5eed1234u);
    const size_t loop = static_cast<size_t>(std::lround(rate / 110.0));
    std::vector<double> string(loop);
    for (double& s : string)
        s = 0.8 * noise.uniform();
    for (size_t i = 0; i < half; ++i) {
        const size_t k = i % loop;
        const double y = string[k];
        string[k] = 0.996 * 0.5 * (y + string[(k + 1) % loop]);
        x.push_back(static_cast<float>(y));
    }
    const double seconds = static_cast<double>(half) / rate;
    const double growth = std::log(8000.0 / 40.0);
    for (size_t i = 0; i < half; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2.0 * M_PI * 40.0 * seconds / growth * (std::exp(growth * t / seconds) - 1.0);
        x.push_back(static_cast<float>(0.5 * std::sin(phase)));
    }
    return x;
}

// What a bit-exact golden case compares: an FNV-1a checksum over the bits
// of every output sample, and the output's RMS (to show how far a failing
// case is off).
struct tGoldenSum {
    uint64_t checksum = 0xcbf29ce484222325ull;
    double energy = 0.0;
    size_t samples = 0;

    void add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 0; b < 4; ++b) {
            checksum ^= (bits >> (8 * b)) & 0xFFu;
            checksum *= 0x100000001b3ull;
        }
        energy += static_cast<double>(v) * v;
        ++samples;
    }
    // Both channels, frame by frame.
    void addStereo(const std::vector<float>& left, const std::vector<float>& right)
    {
        for (size_t i = 0; i < left.size(); ++i) {
            add(left[i]);
            add(right[i]);
        }
    }
    double rms() const { return samples != 0 ? std::sqrt(energy / static_cast<double>(samples)) : 0.0; }
};

} // namespace korvane_test
