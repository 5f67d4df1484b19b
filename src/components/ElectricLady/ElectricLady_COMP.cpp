/*
 * Supplies the audio half of the rack component: each call returns a fresh ElectricLadyAU.
 */
#include "src/components/ElectricLady/ElectricLady_COMP.h"

#include "src/components/ElectricLady/ElectricLadyAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* ElectricLady::createAudio()
{
    return new ElectricLadyAU();
}

} // namespace QZ::VANE::COMP
