/*
 * Creates the Rotator's audio unit, a new one per call.
 */
#include "src/components/Rotator/Rotator_COMP.h"

#include "src/components/Rotator/RotatorAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Rotator::createAudio()
{
    return new RotatorAU();
}

} // namespace QZ::VANE::COMP
