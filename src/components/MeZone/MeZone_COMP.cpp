/*
 * Creates the pedal's audio unit and its three panels, each as a new object on every call.
 */
#include "src/components/MeZone/MeZone_COMP.h"

#include "src/components/MeZone/MeZoneUI_COMP.h"
#include "src/components/MeZone/MeZoneAU_COMP.h"

namespace QZ::VANE::COMP {

// The form numbers, small to big, repeat those in the panels' tables and must change with them.
const tPedalIdentity MeZone::c_aIdentity = {c_uTableID, 317, 316, 311};

ComponentAudio* MeZone::createAudio()
{
    return new MeZoneAU();
}

ComponentUI* MeZone::createSmallUI() { return new MeZoneSmallUI(); }
ComponentUI* MeZone::createMidUI() { return new MeZoneMidUI(); }
ComponentUI* MeZone::createBigUI() { return new MeZoneBigUI(); }

} // namespace QZ::VANE::COMP
