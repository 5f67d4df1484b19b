/*
 * Creates the audio unit; the panel factories are defined beside the panels.
 */
#include "src/components/Vodoviv/Vodoviv_COMP.h"

#include "src/components/Vodoviv/VodovivAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Vodoviv::createAudio()
{
    return new VodovivAU();
}

} // namespace QZ::VANE::COMP
