// Sample counts and table indices derived from a time are computed in the
// normal rounding mode (round to nearest), whatever mode the calling thread
// runs in: the audio thread rounds toward minus infinity, under which
// 48000 x 0.015 comes out as 719.99994 and its whole samples one short.
// apply(f, args...) sets the normal mode, runs f(args...) and puts the
// caller's mode back; the arguments and the result pass through compiler
// barriers, so the arithmetic stays between the two mode changes. f takes
// every floating-point input of the computation as an argument.
#pragma once

#include <cstdint>
#include <xmmintrin.h>

namespace QZ::DSP {

class NearestRounding {
public:
    template <class F, class... Args>
    static auto apply(F f, Args... args)
    {
        const uint32_t saved = _mm_getcsr();
        _mm_setcsr(saved & ~kRoundingBits);
        (pin(args), ...);
        auto result = f(args...);
        pin(result);
        _mm_setcsr(saved);
        return result;
    }

private:
    static constexpr uint32_t kRoundingBits = 0x6000;

    template <class T>
    static void pin(T& value)
    {
        asm volatile("" : "+m"(value));
    }
};

} // namespace QZ::DSP
