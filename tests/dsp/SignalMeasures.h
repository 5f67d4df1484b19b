// What the kernel tests measure on a signal, and the processor mode they run
// kernels under: shared by every kernel test support header, so that test
// files built in one batch see one definition of each.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <xmmintrin.h>

namespace korvane_test {

struct tStereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Flush denormals to zero, read them as zero and round toward minus infinity,
// as the audio class sets the processor before it runs the rack.
class AudioThreadMode {
public:
    AudioThreadMode() : m_uSaved(_mm_getcsr()) { _mm_setcsr((m_uSaved & ~0x6000u) | 0x8040u | 0x2000u); }
    ~AudioThreadMode() { _mm_setcsr(m_uSaved); }
    AudioThreadMode(const AudioThreadMode&) = delete;
    AudioThreadMode& operator=(const AudioThreadMode&) = delete;

private:
    unsigned m_uSaved;
};

inline bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

// The largest magnitude in [from, to); `to` past the end means the end.
inline float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

// The RMS of [from, to); `to` of 0 or past the end means the end.
inline double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

} // namespace korvane_test
