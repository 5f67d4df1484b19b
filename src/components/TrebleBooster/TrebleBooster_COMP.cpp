#include "src/components/TrebleBooster/TrebleBooster_COMP.h"

#include "src/components/TrebleBooster/TrebleBoosterUI_COMP.h"
#include "src/components/TrebleBooster/TrebleBoosterAU_COMP.h"

namespace QZ::VANE::COMP {

// No big panel of its own: the big view shows the mid panel (form 49) again.
const tPedalIdentity TrebleBooster::c_aIdentity = {c_uTableID, 50, 49, 49};

ComponentAudio* TrebleBooster::createAudio()
{
    return new TrebleBoosterAU();
}

ComponentUI* TrebleBooster::createSmallUI() { return new TrebleBoosterSmallUI(); }
ComponentUI* TrebleBooster::createMidUI() { return new TrebleBoosterMidUI(); }
ComponentUI* TrebleBooster::createBigUI() { return new TrebleBoosterMidUI(); }

} // namespace QZ::VANE::COMP
