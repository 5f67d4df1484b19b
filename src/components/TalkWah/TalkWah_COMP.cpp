/*
 * Gives the component its audio side, a new TalkWahAU per call.
 */
#include "src/components/TalkWah/TalkWah_COMP.h"

#include "src/components/TalkWah/TalkWahAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* TalkWah::createAudio()
{
    return new TalkWahAU();
}

} // namespace QZ::VANE::COMP
