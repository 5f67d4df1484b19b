/*
 * Supplies the reverb component with a new audio unit on each call.
 */
#include "src/components/SpringReverb/SpringReverb_COMP.h"

#include "src/components/SpringReverb/SpringReverbAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* SpringReverb::createAudio()
{
    return new SpringReverbAU();
}

} // namespace QZ::VANE::COMP
