/*
 * Supplies the parts of the crossover split: the audio unit, the table IDs of its partner
 * components and the panels.
 */
#include "src/components/CrossOver/CrossOverA_COMP.h"

#include "src/components/CrossOver/CrossOverUI_COMP.h"
#include "src/components/CrossOver/CrossOverAAudio_COMP.h"
#include "src/components/CrossOver/CrossOverB_COMP.h"
#include "src/components/CrossOver/CrossOverMix_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CrossOverA::createAudio() { return new CrossOverAAudio(); }

unsigned long CrossOverA::getSubComponentTableID(int index) const
{
    // Index 0 is B; every other index yields the Mix, with no range check.
    return index == 0 ? CrossOverB::kTableID : CrossOverMix::kTableID;
}

// All three views use the same panel class, matching the single kFormID.
ComponentUI* CrossOverA::createSmallUI() { return new CrossOverAUI(); }
ComponentUI* CrossOverA::createMidUI() { return new CrossOverAUI(); }
ComponentUI* CrossOverA::createBigUI() { return new CrossOverAUI(); }

} // namespace QZ::VANE::COMP
