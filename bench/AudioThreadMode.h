// The floating-point mode of the audio thread for a benchmark's scope:
// flush to zero, denormals are zero, round toward minus infinity (MXCSR).
#pragma once

#include <xmmintrin.h>

namespace korvane_bench {

class AudioThreadMode {
public:
    AudioThreadMode() : m_uSaved(_mm_getcsr()) { _mm_setcsr((m_uSaved & ~0x6000u) | 0x8040u | 0x2000u); }
    ~AudioThreadMode() { _mm_setcsr(m_uSaved); }
    AudioThreadMode(const AudioThreadMode&) = delete;
    AudioThreadMode& operator=(const AudioThreadMode&) = delete;

private:
    unsigned m_uSaved;
};

} // namespace korvane_bench
