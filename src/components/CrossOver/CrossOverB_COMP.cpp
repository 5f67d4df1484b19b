#include "src/components/CrossOver/CrossOverB_COMP.h"

#include "src/components/CrossOver/CrossOverBAudio_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CrossOverB::createAudio() { return new CrossOverBAudio(); }

} // namespace QZ::VANE::COMP
