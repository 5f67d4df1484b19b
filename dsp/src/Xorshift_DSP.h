// A small per-instance random generator (xorshift32) for audio-thread code:
// no lock and no state shared with the host or other instances.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class Xorshift {
public:
    // Any seed works; 0 (the one state xorshift never leaves) is replaced.
    void seed(uint32_t value) { m_uState = value != 0 ? value : 0x9E3779B9u; }

    uint32_t next()
    {
        uint32_t x = m_uState != 0 ? m_uState : 0x9E3779B9u;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        m_uState = x;
        return x;
    }

    // A value in -1..1 from 31 random bits: r * 2^-30 - 1 with r in 0..2^31 - 1.
    float nextSigned() { return static_cast<float>(next() >> 1) * 0x1p-30f - 1.0f; }

private:
    uint32_t m_uState = 0x9E3779B9u;
};

} // namespace QZ::DSP
