/*
 * Gives the component its audio side: createAudio returns a new StudioReverbAU per call.
 */
#include "src/components/StudioReverb/StudioReverb_COMP.h"

#include "src/components/StudioReverb/StudioReverbAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* StudioReverb::createAudio()
{
    return new StudioReverbAU();
}

} // namespace QZ::VANE::COMP
