/*
 * Builds the pedal's audio unit and its small, mid and big panels, a new object on each call.
 */
#include "src/components/FuzzAce/FuzzAce_COMP.h"

#include "src/components/FuzzAce/FuzzAceUI_COMP.h"
#include "src/components/FuzzAce/FuzzAceAU_COMP.h"

namespace QZ::VANE::COMP {

// The last three numbers repeat the first field of the small, mid and big panel tables.
const tPedalIdentity FuzzAce::c_aIdentity = {c_uTableID, 56, 187, 188};

ComponentAudio* FuzzAce::createAudio()
{
    return new FuzzAceAU();
}

ComponentUI* FuzzAce::createSmallUI() { return new FuzzAceSmallUI(); }
ComponentUI* FuzzAce::createMidUI() { return new FuzzAceMidUI(); }
ComponentUI* FuzzAce::createBigUI() { return new FuzzAceBigUI(); }

} // namespace QZ::VANE::COMP
