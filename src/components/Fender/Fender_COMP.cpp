/*
 * Defines the amplifier's identity record and the factory methods that create its audio unit and
 * panels.
 */
#include "src/components/Fender/Fender_COMP.h"

#include "src/components/Fender/FenderUI_COMP.h"
#include "src/components/Fender/FenderAU_COMP.h"

namespace QZ::VANE::COMP {

// The forms stand in the order small, mid, big, matching the tables in FenderUI.
const tAmplifierIdentity Fender::c_aIdentity = {c_uTableID, 183, 181, 182, "Darez Idazer INIT"};

ComponentAudio* Fender::createAudio()
{
    return new FenderAU();
}

ComponentUI* Fender::createSmallUI() { return new FenderSmallUI(); }
ComponentUI* Fender::createMidUI() { return new FenderMidUI(); }
ComponentUI* Fender::createBigUI() { return new FenderBigUI(); }

} // namespace QZ::VANE::COMP
