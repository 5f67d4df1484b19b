/*
 * Supplies the component's audio factory, returning a new unit on each call.
 */
#include "src/components/DidavuRiredud/DidavuRiredud_COMP.h"

#include "src/components/DidavuRiredud/DidavuRiredudAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* DidavuRiredud::createAudio()
{
    return new DidavuRiredudAU();
}

} // namespace QZ::VANE::COMP
