#include "dsp/src/CpuFeatures_DSP.h"

namespace QZ::DSP {

namespace {

bool detectSse41()
{
    // Static initialisers may run before the one that fills the table the
    // query reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
}

// The query checks that the operating system saves the AVX registers too.
bool detectAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

} // namespace

std::atomic<bool> CpuFeatures::s_bSse41{detectSse41()};
std::atomic<bool> CpuFeatures::s_bAvx{detectAvx()};

void CpuFeatures::holdToBaseline(bool hold)
{
    s_bSse41.store(!hold && detectSse41(), std::memory_order_relaxed);
    s_bAvx.store(!hold && detectAvx(), std::memory_order_relaxed);
}

} // namespace QZ::DSP
