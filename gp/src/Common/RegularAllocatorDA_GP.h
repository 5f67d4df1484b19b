// A packet allocator that carries its own lock. The allocator never takes
// the lock itself: every user enters it around each allocate and deallocate.
#pragma once

#include "gp/src/Common/CriticalSectionDA_GP.h"
#include "gp/src/Common/TURegularAllocator_GP.h"

namespace QZ::GP::DA {

class RegularAllocator : public DETAIL::TURegularAllocator {
public:
    constexpr RegularAllocator() = default;

    // Prepares the lock, then the pool; false when either fails.
    bool init(int32_t elementSize, int32_t count, int32_t maxPacketBytes, uint32_t flags);
    void deInit();

    CriticalSection& getLock() { return m_lock; }

private:
    CriticalSection m_lock;
};

} // namespace QZ::GP::DA
