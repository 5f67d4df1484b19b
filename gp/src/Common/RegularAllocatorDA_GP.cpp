/*
 * Ties a pool to its lock: the lock is prepared first and released last, so it is there for as
 * long as the pool is.
 */
#include "gp/src/Common/RegularAllocatorDA_GP.h"

namespace QZ::GP::DA {

bool RegularAllocator::init(int32_t elementSize, int32_t count, int32_t maxPacketBytes,
                            uint32_t flags)
{
    // The pool is set up last, so true here means the lock is ready too.
    if (isInitialised())
        return true;
    if (!m_lock.init())
        return false;
    if (!TURegularAllocator::init(elementSize, count, maxPacketBytes, flags)) {
        m_lock.deInit();
        return false;
    }
    return true;
}

void RegularAllocator::deInit()
{
    TURegularAllocator::deInit();
    m_lock.deInit();
}

} // namespace QZ::GP::DA
