/*
 * Supplies the component's audio side, a new unit per call.
 */
#include "src/components/Tremolo/Tremolo_COMP.h"

#include "src/components/Tremolo/TremoloAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Tremolo::createAudio()
{
    return new TremoloAU();
}

} // namespace QZ::VANE::COMP
