/*
 * Hands out aligned objects from plain byte arrays, keeping each array's address just before its
 * object for release to read back.
 */
#include "gp/src/Common/AlignedBlock_GP.h"

#include <cstdint>
#include <cstring>

namespace QZ::GP {

void* AlignedBlock::allocate(std::size_t size)
{
    unsigned char* block = new unsigned char[size + kOverhead];
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(block);
    // With 8-byte pointers, raw 4112 gives 4151, rounded down to 4128; the address word fills 4120
    // to 4127.
    const std::uintptr_t object = (raw + sizeof(void*) + kAlignment - 1) & ~(kAlignment - 1);
    unsigned char* result = block + (object - raw);
    std::memcpy(result - sizeof(void*), &block, sizeof(void*));
    return result;
}

void AlignedBlock::release(void* object) noexcept
{
    if (object == nullptr)
        return;
    unsigned char* block = nullptr;
    std::memcpy(&block, static_cast<unsigned char*>(object) - sizeof(void*), sizeof(void*));
    delete[] block;
}

} // namespace QZ::GP
