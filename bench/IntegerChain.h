// The benchmarks' clock: a chain of dependent integer products, three cycles
// a link on the x86-64 cores of these notes, whatever the core's speed or
// what else shares it.
#pragma once

#include <cstdint>

namespace korvane_bench {

constexpr double c_fCyclesPerLink = 3.0;

// links is a multiple of 8.
inline uint64_t integerChain(uint64_t x, int64_t links)
{
    for (int64_t i = 0; i < links; i += 8) {
        asm volatile("imul %0, %0\n\timul %0, %0\n\timul %0, %0\n\timul %0, %0\n\t"
                     "imul %0, %0\n\timul %0, %0\n\timul %0, %0\n\timul %0, %0"
                     : "+r"(x));
    }
    return x;
}

} // namespace korvane_bench
