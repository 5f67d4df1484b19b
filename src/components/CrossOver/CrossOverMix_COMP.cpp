#include "src/components/CrossOver/CrossOverMix_COMP.h"

#include "src/components/CrossOver/CrossOverMixAudio_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* CrossOverMix::createAudio() { return new CrossOverMixAudio(); }

} // namespace QZ::VANE::COMP
