// Base class of heap-allocated DSP objects: 32-byte aligned allocation, so
// that aligned four-lane (and eight-lane) loads and stores of vector members
// always work.
#pragma once

#include <cstddef>
#include <new>

namespace QZ::DSP {

class SIMDAligned {
public:
    static constexpr std::size_t c_alignment = 32;
    // Extra bytes per block: room to move the object up to the next multiple
    // of 32 with a pointer-sized slot in front of it (8 + 31 = 39 < 48).
    static constexpr std::size_t c_overhead = 48;

    // Allocates size + 48 bytes as an array and returns the first multiple of
    // 32 that leaves room for the block's address in the full pointer-sized
    // slot just before the object.
    static void* operator new(std::size_t size);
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
    static void cleanUp(void* object) noexcept;

protected:
    SIMDAligned() = default;
    ~SIMDAligned() = default;
};

} // namespace QZ::DSP
