#include "src/components/MeZone/MeZone_COMP.h"

#include "src/components/MeZone/MeZoneAU_COMP.h"

namespace QZ::VANE::COMP {

const tPedalIdentity MeZone::c_aIdentity = {c_uTableID, 317, 316, 311};

ComponentAudio* MeZone::createAudio()
{
    return new MeZoneAU();
}

} // namespace QZ::VANE::COMP
