/*
 * Creates the audio unit behind the component, new each call.
 */
#include "src/components/Dizuva/Dizuva_COMP.h"

#include "src/components/Dizuva/DizuvaAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Dizuva::createAudio()
{
    return new DizuvaAU();
}

} // namespace QZ::VANE::COMP
