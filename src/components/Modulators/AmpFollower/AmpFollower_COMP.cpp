/*
 * Creates the follower's audio unit and its views. Each call returns a new object that this class
 * does not keep; mid and big views are separate instances of one class.
 */
#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"
#include "src/components/Modulators/AmpFollower/AmpFollowerMidUI_COMP.h"

#include "src/components/Modulators/AmpFollower/AmpFollowerAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* AmpFollower::createAudio() { return new AmpFollowerAU(); }

ComponentUI* AmpFollower::createSmallUI() { return new AmpFollowerSmallUI(); }
ComponentUI* AmpFollower::createMidUI() { return new AmpFollowerMidUI(); }
ComponentUI* AmpFollower::createBigUI() { return new AmpFollowerMidUI(); }

} // namespace QZ::VANE::COMP
