/*
 * Creates the audio unit here, so that AutoFilter_COMP.h needs no include of AutoFilterAU_COMP.h.
 */
#include "src/components/AutoFilter/AutoFilter_COMP.h"

#include "src/components/AutoFilter/AutoFilterAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* AutoFilter::createAudio()
{
    return new AutoFilterAU();
}

} // namespace QZ::VANE::COMP
