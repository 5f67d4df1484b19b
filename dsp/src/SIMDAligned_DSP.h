// Base class of heap-allocated DSP objects: 32-byte aligned allocation
// through the system's aligned block (gp AlignedBlock), so that aligned
// four-lane (and eight-lane) loads and stores of vector members always work.
#pragma once

#include "gp/src/Common/AlignedBlock_GP.h"

#include <cstddef>
#include <new>

namespace QZ::DSP {

class SIMDAligned {
public:
    static void* operator new(std::size_t size) { return QZ::GP::AlignedBlock::allocate(size); }
    static void operator delete(void* object) noexcept { cleanUp(object); }
    // Over-aligned members (alignas up to 32) are served by the same block.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* object, std::align_val_t) noexcept { cleanUp(object); }
    // No arrays: the array cookie in front of the elements would shift them
    // off the 32-byte boundary.
    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) noexcept = delete;

    // Placement forms stay available (a class-specific operator new hides the
    // global ones): kernels are also constructed inside the rack's block.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // Frees the block whose address stands in the slot before the object;
    // nothing when the object or that slot is null.
    static void cleanUp(void* object) noexcept { QZ::GP::AlignedBlock::release(object); }

protected:
    SIMDAligned() = default;
    ~SIMDAligned() = default;
};

} // namespace QZ::DSP
