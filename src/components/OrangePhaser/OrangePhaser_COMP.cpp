/*
 * Creates a new audio unit per call, keeping its header out of OrangePhaser_COMP.h.
 */
#include "src/components/OrangePhaser/OrangePhaser_COMP.h"

#include "src/components/OrangePhaser/OrangePhaserAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* OrangePhaser::createAudio()
{
    return new OrangePhaserAU();
}

} // namespace QZ::VANE::COMP
