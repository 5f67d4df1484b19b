#include "src/components/Demon/Demon_COMP.h"

#include "src/components/Demon/DemonAU_COMP.h"

namespace QZ::VANE::COMP {

const tPedalIdentity Demon::c_aIdentity = {c_uTableID, 146, 113, 139};

ComponentAudio* Demon::createAudio()
{
    return new DemonAU();
}

} // namespace QZ::VANE::COMP
