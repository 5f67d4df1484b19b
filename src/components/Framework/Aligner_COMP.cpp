/*
 * Allocates aligned objects that can be freed from their own address, because the word before each
 * one holds the array's start.
 */
#include "src/components/Framework/Aligner_COMP.h"

#include <cstdint>
#include <cstring>

namespace QZ::VANE::COMP {

void* Aligner::operator new(std::size_t size)
{
    unsigned char* raw = new unsigned char[size + kOverhead];
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(raw) + kOverhead;
    // Rounding down from raw + kOverhead keeps size bytes available behind the object; the
    // distance left in front must still hold one pointer.
    unsigned char* object = raw + ((end & ~std::uintptr_t(kAlignment - 1)) -
                                   reinterpret_cast<std::uintptr_t>(raw));
    // The slot before the object is a full pointer-sized word.
    std::memcpy(object - sizeof(void*), &raw, sizeof(void*));
    return object;
}

void Aligner::operator delete(void* object) noexcept
{
    cleanUp(object);
}

void Aligner::cleanUp(void* object) noexcept
{
    if (object == nullptr)
        return;
    unsigned char* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(object) - sizeof(void*), sizeof(void*));
    delete[] raw;
}

} // namespace QZ::VANE::COMP
