/*
 * Builds Split A's audio unit and panels, and names the parts that SplitBaseA creates on demand.
 */
#include "src/components/Split/SplitA_COMP.h"

#include "src/components/Split/SplitUI_COMP.h"
#include "src/components/Split/SplitAAudio_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitMix_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* SplitA::createAudio() { return new SplitAAudio(); }

unsigned long SplitA::getSubComponentTableID(int index) const
{
    // Any index but 0 yields the Mix; SplitBaseA filters out everything except 0 and 1 before it
    // asks.
    return index == 0 ? SplitB::kTableID : SplitMix::kTableID;
}

ComponentUI* SplitA::createSmallUI() { return new SplitAUI(); }
ComponentUI* SplitA::createMidUI() { return new SplitAUI(); }
ComponentUI* SplitA::createBigUI() { return new SplitAUI(); }

} // namespace QZ::VANE::COMP
