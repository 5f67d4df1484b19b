#include "ab/src/RenderClock_AB.h"

#include "gp/src/Common/Timer_GP.h"

#include <cpuid.h>

namespace QZ::AB {

bool ProcessorCounter::isInvariant()
{
    // The extended power-management leaf: bit 8 of EDX, an invariant counter.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx) != 0 && (edx & (1u << 8)) != 0;
}

int64_t ProcessorCounter::nanoseconds()
{
    return int64_t(QZ::GP::Timer::getCurrentTicks());
}

} // namespace QZ::AB
