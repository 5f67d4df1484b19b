/*
 * Builds the pedal's audio unit and its two panels, a new object on each call.
 */
#include "src/components/GainBooster/GainBooster_COMP.h"

#include "src/components/GainBooster/GainBoosterUI_COMP.h"
#include "src/components/GainBooster/GainBoosterAU_COMP.h"

namespace QZ::VANE::COMP {

// No big view (form 0).
const tPedalIdentity GainBooster::c_aIdentity = {c_uTableID, 406, 405, 0};

ComponentAudio* GainBooster::createAudio()
{
    return new GainBoosterAU();
}

// Only small and mid are overridden, in keeping with the 0 in c_aIdentity.
ComponentUI* GainBooster::createSmallUI() { return new GainBoosterSmallUI(); }
ComponentUI* GainBooster::createMidUI() { return new GainBoosterMidUI(); }

} // namespace QZ::VANE::COMP
