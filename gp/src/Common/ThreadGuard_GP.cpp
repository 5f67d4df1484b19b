/*
 * Counts each failure a guard reports and prints a line only when the count was zero before.
 */
#include "gp/src/Common/ThreadGuard_GP.h"

#include <cstdio>

namespace QZ::GP {

void ThreadGuard::report(const char* what) noexcept
{
    if (m_uFailures.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    std::fprintf(stderr, "Korvane: %s failed (%s)\n", m_pWork,
                 what != nullptr ? what : "an unknown error");
}

} // namespace QZ::GP
