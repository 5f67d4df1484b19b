/*
 * Gives the rack its Zedo 800: the identity with table ID, forms and preset name, and new audio
 * and panel objects on request.
 */
#include "src/components/Zedo800/Zedo800_COMP.h"

#include "src/components/Zedo800/Zedo800UI_COMP.h"
#include "src/components/Zedo800/Zedo800AU_COMP.h"

namespace QZ::VANE::COMP {

// Forms run small, mid, big, as in the panel tables.
const tAmplifierIdentity Zedo800::c_aIdentity = {c_uTableID, 359, 358, 353, "Zedo 800 INIT"};

ComponentAudio* Zedo800::createAudio()
{
    return new Zedo800AU();
}

ComponentUI* Zedo800::createSmallUI() { return new Zedo800SmallUI(); }
ComponentUI* Zedo800::createMidUI() { return new Zedo800MidUI(); }
ComponentUI* Zedo800::createBigUI() { return new Zedo800BigUI(); }

} // namespace QZ::VANE::COMP
