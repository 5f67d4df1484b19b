/*
 * Creates the filter's audio unit, a new one for each call.
 */
#include "src/components/ProFilter/ProFilter_COMP.h"

#include "src/components/ProFilter/ProFilterAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* ProFilter::createAudio()
{
    return new ProFilterAU();
}

} // namespace QZ::VANE::COMP
