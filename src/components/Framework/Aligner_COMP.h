// Class-specific allocation for components, audio units and everything else
// that carries SIMD data in its members.
#pragma once

#include "gp/src/Common/AlignedBlock_GP.h"

#include <cstddef>

namespace QZ::VANE::COMP {

// An empty base class. Objects of a derived class are placed on a 32-byte
// boundary by the system's aligned block (gp AlignedBlock), which keeps the
// address of the underlying array in the pointer-sized word right before the
// object, so that the object can be released from its own address alone.
class Aligner {
public:
    static void* operator new(std::size_t size) { return QZ::GP::AlignedBlock::allocate(size); }
    static void operator delete(void* object) noexcept { cleanUp(object); }

    // Frees the byte array behind an object allocated through operator new.
    // Nothing happens for null or when the raw-address slot is null.
    static void cleanUp(void* object) noexcept { QZ::GP::AlignedBlock::release(object); }
};

} // namespace QZ::VANE::COMP
