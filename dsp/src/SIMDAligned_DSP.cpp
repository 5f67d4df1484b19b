#include "dsp/src/SIMDAligned_DSP.h"

#include "gp/src/Common/Assertion_GP.h"

#include <cstdint>
#include <cstring>

namespace QZ::DSP {

void* SIMDAligned::operator new(std::size_t size)
{
    unsigned char* block = new unsigned char[size + c_overhead];
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t object = (raw + sizeof(void*) + c_alignment - 1) & ~(c_alignment - 1);
    unsigned char* result = block + (object - raw);
    std::memcpy(result - sizeof(void*), &block, sizeof(void*));
    return result;
}

void* SIMDAligned::operator new(std::size_t size, std::align_val_t alignment)
{
    QZ_GP_ASSERT(static_cast<std::size_t>(alignment) <= c_alignment, "SIMDAligned serves alignments up to 32 bytes");
    return operator new(size);
}

void SIMDAligned::cleanUp(void* object) noexcept
{
    if (object == nullptr)
        return;
    unsigned char* block = nullptr;
    std::memcpy(&block, static_cast<unsigned char*>(object) - sizeof(void*), sizeof(void*));
    delete[] block;
}

} // namespace QZ::DSP
