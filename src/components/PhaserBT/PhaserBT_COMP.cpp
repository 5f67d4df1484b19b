/*
 * Creates a new PhaserBTAU per call, keeping its header out of PhaserBT_COMP.h.
 */
#include "src/components/PhaserBT/PhaserBT_COMP.h"

#include "src/components/PhaserBT/PhaserBTAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* PhaserBT::createAudio()
{
    return new PhaserBTAU();
}

} // namespace QZ::VANE::COMP
