/*
 * Builds the pedal's audio unit and its three panels.
 */
#include "src/components/Demon/Demon_COMP.h"

#include "src/components/Demon/DemonUI_COMP.h"
#include "src/components/Demon/DemonAU_COMP.h"

namespace QZ::VANE::COMP {

// Form order is small, mid, big; the numbers must equal those in the DemonUI tables.
const tPedalIdentity Demon::c_aIdentity = {c_uTableID, 146, 113, 139};

ComponentAudio* Demon::createAudio()
{
    return new DemonAU();
}

ComponentUI* Demon::createSmallUI() { return new DemonSmallUI(); }
ComponentUI* Demon::createMidUI() { return new DemonMidUI(); }
ComponentUI* Demon::createBigUI() { return new DemonBigUI(); }

} // namespace QZ::VANE::COMP
