/*
 * Checks an over-aligned request, then allocates it like any other.
 */
#include "dsp/src/SIMDAligned_DSP.h"

#include "gp/src/Common/Assertion_GP.h"

namespace QZ::DSP {

void* SIMDAligned::operator new(std::size_t size, std::align_val_t alignment)
{
    QZ_GP_ASSERT(static_cast<std::size_t>(alignment) <= QZ::GP::AlignedBlock::kAlignment,
                 "SIMDAligned serves alignments up to 32 bytes");
    // Class scope finds the member form here, not the global one.
    return operator new(size);
}

} // namespace QZ::DSP
