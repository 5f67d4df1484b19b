// Class-specific allocation for components, audio units and everything else
// that carries SIMD data in its members.
#pragma once

#include <cstddef>

namespace QZ::VANE::COMP {

// An empty base class. Objects of a derived class are placed on a 32-byte
// boundary inside a larger byte array; the address of that array is kept in
// the pointer-sized word right before the object, so that the object can be
// released from its own address alone.
class Aligner {
public:
    // Alignment of every object allocated through this class.
    static constexpr std::size_t kAlignment = 32;
    // Extra bytes per allocation: one alignment step plus room for the slot
    // of the raw address (the object starts 33 to 64 bytes into the array).
    static constexpr std::size_t kOverhead = 2 * kAlignment;

    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;

    // Frees the byte array behind an object allocated through operator new.
    // Nothing happens for null or when the raw-address slot is null.
    static void cleanUp(void* object) noexcept;
};

} // namespace QZ::VANE::COMP
