/*
 * Builds CrossOver B's audio unit and panels; small, mid and big views get separate objects of one
 * panel class, as all three share one form.
 */
#include "src/components/CrossOver/CrossOverB_COMP.h"

#include "src/components/CrossOver/CrossOverUI_COMP.h"
#include "src/components/CrossOver/CrossOverBAudio_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CrossOverB::createAudio() { return new CrossOverBAudio(); }

ComponentUI* CrossOverB::createSmallUI() { return new CrossOverBUI(); }
ComponentUI* CrossOverB::createMidUI() { return new CrossOverBUI(); }
ComponentUI* CrossOverB::createBigUI() { return new CrossOverBUI(); }

} // namespace QZ::VANE::COMP
