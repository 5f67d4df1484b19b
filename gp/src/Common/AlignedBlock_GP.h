// The one 32-byte aligned allocation of the system: components, audio units,
// heap-allocated DSP kernels and the converter's filter tables all take their
// memory here, so that aligned four-lane (and eight-lane) loads and stores of
// their members always work.
//
// A block is an array of size + kOverhead bytes; the object starts at the
// first multiple of 32 that leaves a full pointer-sized word in front of it,
// and that word holds the array's address, so the object can be released
// from its own address alone.
#pragma once

#include <cstddef>

namespace QZ::GP {

class AlignedBlock {
public:
    static constexpr std::size_t kAlignment = 32;
    // Room to move the object up to the next multiple of 32 with the address
    // word in front of it: at most 8 + 31 = 39 bytes.
    static constexpr std::size_t kOverhead = 48;

    // Throws std::bad_alloc when the memory cannot be had.
    static void* allocate(std::size_t size);
    // Frees the array whose address stands in the word before the object;
    // nothing for null or when that word is null.
    static void release(void* object) noexcept;
};

} // namespace QZ::GP
