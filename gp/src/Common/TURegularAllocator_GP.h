// Packet allocators over the standard array allocation, with the resource
// tracker hook.
#pragma once

#include "gp/src/Common/RegularAllocatorBase_GP.h"
#include "gp/src/Common/ResourceTracker_GP.h"

namespace QZ::GP::DETAIL {

class TURegularAllocatorWT : public RegularAllocatorBase {
public:
    constexpr TURegularAllocatorWT() = default;

protected:
    // Throws std::bad_alloc on failure (the base counts that as failure).
    void* allocatePacket(int32_t bytes) override { return new char[size_t(bytes)]; }
    void deallocatePacket(void* p) override { delete[] static_cast<char*>(p); }
};

class TURegularAllocator : public TURegularAllocatorWT {
public:
    constexpr TURegularAllocator() = default;

    bool init(int32_t elementSize, int32_t count, int32_t maxPacketBytes, uint32_t flags)
    {
        RegularAllocatorBase::init(elementSize, count, maxPacketBytes, flags);
        if (!m_tracker.init(count, "memory")) {
            RegularAllocatorBase::deInit();
            return false;
        }
        return true;
    }
    void deInit()
    {
        m_tracker.deInit();
        RegularAllocatorBase::deInit();
    }

private:
    TUResourceTracker m_tracker;
};

} // namespace QZ::GP::DETAIL
