#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"

#include "src/components/Modulators/AmpFollower/AmpFollowerAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* AmpFollower::createAudio() { return new AmpFollowerAU(); }

} // namespace QZ::VANE::COMP
