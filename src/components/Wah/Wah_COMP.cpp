/*
 * Creates a new wah audio unit on each call.
 */
#include "src/components/Wah/Wah_COMP.h"

#include "src/components/Wah/WahAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* Wah::createAudio()
{
    return new WahAU();
}

} // namespace QZ::VANE::COMP
