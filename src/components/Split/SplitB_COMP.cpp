/*
 * Builds Split B's audio unit and panels; one panel class serves all three views, just as they
 * share one form ID.
 */
#include "src/components/Split/SplitB_COMP.h"

#include "src/components/Split/SplitUI_COMP.h"
#include "src/components/Split/SplitBAudio_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* SplitB::createAudio() { return new SplitBAudio(); }

ComponentUI* SplitB::createSmallUI() { return new SplitBUI(); }
ComponentUI* SplitB::createMidUI() { return new SplitBUI(); }
ComponentUI* SplitB::createBigUI() { return new SplitBUI(); }

} // namespace QZ::VANE::COMP
