/*
 * Builds the mix's audio unit and panels. The big view reuses the small panel class, matching
 * getBigUIID, which returns the small form; only mid has its own.
 */
#include "src/components/CrossOver/CrossOverMix_COMP.h"

#include "src/components/CrossOver/CrossOverUI_COMP.h"
#include "src/components/CrossOver/CrossOverMixAudio_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CrossOverMix::createAudio() { return new CrossOverMixAudio(); }

ComponentUI* CrossOverMix::createSmallUI() { return new CrossOverMixSmallUI(); }
ComponentUI* CrossOverMix::createMidUI() { return new CrossOverMixUI(); }
ComponentUI* CrossOverMix::createBigUI() { return new CrossOverMixSmallUI(); }

} // namespace QZ::VANE::COMP
