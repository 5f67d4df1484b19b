// Test support for the cabinet data: the digital magnitude response of a
// filter row as the kernel converts it, and per-row profiles on a fixed
// logarithmic grid.
#pragma once

#include "dsp/src/VaneCabinet_DSP.h"

#include <cmath>
#include <vector>

namespace korvane_test {

// n frequencies spaced evenly on a logarithmic scale from lo to hi.
inline std::vector<double> logGrid(double lo, double hi, int n)
{
    std::vector<double> f(n);
    for (int i = 0; i < n; ++i)
        f[i] = lo * std::exp(std::log(hi / lo) * i / (n - 1));
    return f;
}

// Magnitude response in dB of filter row `row` at sample rate fs and size
// factor `size`, at each frequency of `freqs`.
inline std::vector<double> cabinetRowDb(int row, double fs, float size, const std::vector<double>& freqs)
{
    using QZ::DSP::VaneCabinet;
    const float* data = VaneCabinet::s_CabFilterPZ + row * VaneCabinet::kFloatsPerRow;
    const float warp = size * static_cast<float>(fs) * 0.318309873f;
    float b1[23], b2[23], a1[23], a2[23];
    float gain = data[VaneCabinet::kFloatsPerRow - 1];
    for (int k = 0; k < VaneCabinet::kNumSections; ++k)
        VaneCabinet::convertPZ2ab(data + 8 * k, warp, b1[k], b2[k], a1[k], a2[k], gain);
    std::vector<double> db;
    db.reserve(freqs.size());
    for (double f : freqs) {
        const double w = 2.0 * M_PI * f / fs;
        const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
        double m = double(gain) * double(gain);
        for (int k = 0; k < VaneCabinet::kNumSections; ++k) {
            const double nr = 1.0 + b1[k] * c1 + b2[k] * c2, ni = b1[k] * s1 + b2[k] * s2;
            const double dr = 1.0 - a1[k] * c1 - a2[k] * c2, di = a1[k] * s1 + a2[k] * s2;
            m *= (nr * nr + ni * ni) / (dr * dr + di * di);
        }
        db.push_back(10.0 * std::log10(m + 1e-300));
    }
    return db;
}

// A row's response at 44.1 kHz, size 1, on a grid from 40 Hz to 16 kHz.
class CabinetProfile {
public:
    explicit CabinetProfile(int row) : m_db(cabinetRowDb(row, 44100.0, 1.0f, grid())) {}

    static const std::vector<double>& grid()
    {
        static const std::vector<double> g = logGrid(40.0, 16000.0, 260);
        return g;
    }

    // Mean level over [lo, hi].
    double band(double lo, double hi) const
    {
        double sum = 0.0;
        int n = 0;
        for (size_t i = 0; i < grid().size(); ++i) {
            if (grid()[i] >= lo && grid()[i] <= hi) {
                sum += m_db[i];
                ++n;
            }
        }
        return sum / n;
    }

    // Largest level over [lo, hi].
    double peak(double lo, double hi) const
    {
        double best = -1e300;
        for (size_t i = 0; i < grid().size(); ++i) {
            if (grid()[i] >= lo && grid()[i] <= hi)
                best = std::max(best, m_db[i]);
        }
        return best;
    }

    const std::vector<double>& db() const { return m_db; }

private:
    std::vector<double> m_db;
};

// The profiles of all rows, computed once per test program.
inline const std::vector<CabinetProfile>& cabinetProfiles()
{
    static const std::vector<CabinetProfile> profiles = [] {
        std::vector<CabinetProfile> p;
        for (int row = 0; row < QZ::DSP::VaneCabinet::kNumFilterRows; ++row)
            p.emplace_back(row);
        return p;
    }();
    return profiles;
}

} // namespace korvane_test
