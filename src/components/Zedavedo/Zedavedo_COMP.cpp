/*
 * Gives the rack its Zedavedo: the identity with its table ID and forms, and a new audio unit or
 * panel on each create call.
 */
#include "src/components/Zedavedo/Zedavedo_COMP.h"

#include "src/components/Zedavedo/ZedavedoUI_COMP.h"
#include "src/components/Zedavedo/ZedavedoAU_COMP.h"

namespace QZ::VANE::COMP {

// Forms run small, mid, big, and repeat the first numbers of the panel tables.
const tPedalIdentity Zedavedo::c_aIdentity = {c_uTableID, 75, 74, 71};

ComponentAudio* Zedavedo::createAudio()
{
    return new ZedavedoAU();
}

ComponentUI* Zedavedo::createSmallUI() { return new ZedavedoSmallUI(); }
ComponentUI* Zedavedo::createMidUI() { return new ZedavedoMidUI(); }
ComponentUI* Zedavedo::createBigUI() { return new ZedavedoBigUI(); }

} // namespace QZ::VANE::COMP
