/*
 * Creates the LFO's audio unit and views, a new object per call; mid and big views share the class
 * LFOMidUI.
 */
#include "src/components/Modulators/LFO/LFO_COMP.h"
#include "src/components/Modulators/LFO/LFOMidUI_COMP.h"

#include "src/components/Modulators/LFO/LFOAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* LFO::createAudio() { return new LFOAU(); }

ComponentUI* LFO::createSmallUI() { return new LFOSmallUI(); }
ComponentUI* LFO::createMidUI() { return new LFOMidUI(); }
ComponentUI* LFO::createBigUI() { return new LFOMidUI(); }

} // namespace QZ::VANE::COMP
