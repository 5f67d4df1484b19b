// Process-wide constant vectors, each with four equal lanes. Kernels read
// them (for example to reset state vectors to zero) instead of building the
// constants themselves. Filled once by SIMDVars::init at library start-up,
// before any audio thread exists; read-only afterwards.
#pragma once

#include <xmmintrin.h>

namespace QZ::DSP {

class SIMDVars {
public:
    enum eVar { eZero = 0, eHalf, eOne, eTwo, eThree, eFour, eNumVars };

    struct alignas(32) tVars {
        __m128 v[eNumVars]; // 0, 0.5, 1, 2, 3, 4
    };

    static void init();

    static const __m128& get(eVar which) { return s_SIMDVars.v[which]; }
    static const __m128& zero() { return s_SIMDVars.v[eZero]; }
    static const __m128& half() { return s_SIMDVars.v[eHalf]; }
    static const __m128& one() { return s_SIMDVars.v[eOne]; }
    static const __m128& two() { return s_SIMDVars.v[eTwo]; }
    static const __m128& three() { return s_SIMDVars.v[eThree]; }
    static const __m128& four() { return s_SIMDVars.v[eFour]; }

    static tVars s_SIMDVars;
};

} // namespace QZ::DSP
