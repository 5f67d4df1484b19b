#include "src/components/Split/SplitB_COMP.h"

#include "src/components/Split/SplitBAudio_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* SplitB::createAudio() { return new SplitBAudio(); }

} // namespace QZ::VANE::COMP
