// Ear-level figures of a kernel's output, for comparing a kernel whose
// arithmetic order changed with what it gave before: the long-term spectrum
// in third-octave bands, the envelope in 10 ms windows, the aliasing of a
// driven sine (the energy between its harmonics), and a sketch of the whole
// output that estimates the RMS of the difference between two outputs.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane_test::sound_figures {

// Third-octave bands from 40 Hz to 16 kHz (centres 10^(n/10) Hz, n = 16..42).
constexpr int kBands = 27;
constexpr int kFirstBandIndex = 16;

inline double bandCentre(int band)
{
    return std::pow(10.0, (kFirstBandIndex + band) / 10.0);
}

// In-place radix-2 transform; the size is a power of two.
inline void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> v = a[i + k + len / 2] * t;
                a[i + k + len / 2] = a[i + k] - v;
                a[i + k] += v;
                t *= w;
            }
        }
    }
}

// Power per bin (0 .. n/2) of x[from .. from + n) under a window.
template <class Window>
std::vector<double> powerSpectrum(const std::vector<float>& x, size_t from, size_t n, Window window)
{
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i)
        a[i] = window(static_cast<double>(i) / static_cast<double>(n)) * static_cast<double>(x[from + i]);
    fft(a);
    std::vector<double> p(n / 2 + 1);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = std::norm(a[i]);
    return p;
}

inline double hann(double t)
{
    return 0.5 - 0.5 * std::cos(2.0 * M_PI * t);
}

// Four-term Blackman-Harris: side lobes below -92 dB, main lobe of 4 bins.
inline double blackmanHarris(double t)
{
    const double w = 2.0 * M_PI * t;
    return 0.35875 - 0.48829 * std::cos(w) + 0.14128 * std::cos(2.0 * w) - 0.01168 * std::cos(3.0 * w);
}

// The long-term spectrum: Hann windows of 8192 samples, half overlapping,
// averaged; each band's power summed over its bins, in dB.
inline std::array<double, kBands> thirdOctaveSpectrum(const std::vector<float>& x, double rate)
{
    constexpr size_t n = 8192;
    std::vector<double> sum(n / 2 + 1, 0.0);
    for (size_t from = 0; from + n <= x.size(); from += n / 2) {
        const std::vector<double> p = powerSpectrum(x, from, n, hann);
        for (size_t i = 0; i < p.size(); ++i)
            sum[i] += p[i];
    }
    std::array<double, kBands> bands{};
    const double binHz = rate / static_cast<double>(n);
    for (int b = 0; b < kBands; ++b) {
        const double lo = bandCentre(b) * std::pow(2.0, -1.0 / 6.0);
        const double hi = bandCentre(b) * std::pow(2.0, 1.0 / 6.0);
        double e = 1e-30;
        for (size_t i = 0; i < sum.size(); ++i) {
            const double f = static_cast<double>(i) * binHz;
            if (f >= lo && f < hi)
                e += sum[i];
        }
        bands[static_cast<size_t>(b)] = 10.0 * std::log10(e);
    }
    return bands;
}

// RMS in dB of consecutive 10 ms windows of x[0 .. frames).
inline std::vector<double> envelope10ms(const std::vector<float>& x, size_t frames, double rate)
{
    const size_t window = static_cast<size_t>(rate / 100.0);
    std::vector<double> e;
    for (size_t from = 0; from + window <= frames; from += window) {
        double sum = 1e-30;
        for (size_t i = from; i < from + window; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        e.push_back(10.0 * std::log10(sum / static_cast<double>(window)));
    }
    return e;
}

// The energy between the harmonics of a tone at `frequency`, in dB against
// the whole energy, over the last 32768 samples of x. The bins within 8 of a
// harmonic (DC included) are the harmonics' own; what folds back from above
// half the rate lands between them.
inline double aliasingDb(const std::vector<float>& x, double frequency, double rate)
{
    constexpr size_t n = 32768;
    const std::vector<double> p = powerSpectrum(x, x.size() - n, n, blackmanHarris);
    const double binsPerHarmonic = frequency * static_cast<double>(n) / rate;
    double total = 1e-30;
    double between = 1e-30;
    for (size_t i = 0; i < p.size(); ++i) {
        const double h = static_cast<double>(i) / binsPerHarmonic;
        const double fromHarmonic = std::fabs(h - std::round(h)) * binsPerHarmonic;
        total += p[i];
        if (fromHarmonic > 8.0)
            between += p[i];
    }
    return 10.0 * std::log10(between / total);
}

// Projections of a whole output on fixed random signs. For two outputs x and
// y the mean square of their sketches' difference estimates the energy of
// x - y (each projection's square has that expectation), to within about
// +-0.8 dB with 64 projections, and repeatably (the signs are fixed).
constexpr int kSketchSize = 64;
using tSketch = std::array<double, kSketchSize>;

inline tSketch sketch(const std::vector<float>& x)
{
    tSketch s{};
    uint64_t counter = 0;
    for (float v : x) {
        // splitmix64 of the sample's index: 64 independent signs.
        uint64_t bits = (counter += 0x9E3779B97F4A7C15ull);
        bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
        bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
        bits ^= bits >> 31;
        for (int k = 0; k < kSketchSize; ++k)
            s[static_cast<size_t>(k)] += ((bits >> k) & 1u) != 0 ? v : -static_cast<double>(v);
    }
    return s;
}

// The estimated RMS of the difference of two outputs of `frames` samples,
// relative to `rms`, in dB.
inline double sketchDifferenceDb(const tSketch& a, const double* b, size_t frames, double rms)
{
    double sum = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    const double differenceRms = std::sqrt(sum / static_cast<double>(a.size()) / static_cast<double>(frames));
    return 20.0 * std::log10(differenceRms / rms + 1e-30);
}

} // namespace korvane_test::sound_figures
