#include "src/components/Split/SplitA_COMP.h"

#include "src/components/Split/SplitAAudio_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitMix_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* SplitA::createAudio() { return new SplitAAudio(); }

unsigned long SplitA::getSubComponentTableID(int index) const
{
    return index == 0 ? SplitB::kTableID : SplitMix::kTableID;
}

} // namespace QZ::VANE::COMP
